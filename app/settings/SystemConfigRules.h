#pragma once
// What the system configuration dialog saves, without its widgets: the settings its controls show
// (SystemConfigValues), the Config.ini keys they become in the order they are written, the filling of
// the controls from the application context, and the save itself (Config.ini, the context's in-memory
// settings, the start-with-the-session entry).
//
// Threads: SaveSystemConfig and ValuesFromContext run on the GUI thread (they write and read the
// context's text settings, which only the GUI thread reads); the context's numbers and flags are
// atomics and its storage folders are handed over as one copy under their lock, so the threads that
// read those see either the old or the new value. The other functions are pure.
#include <QFontMetrics>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

class CAppContext;
class IAutostartEntry;

namespace SystemConfigRules {

constexpr int kSounds = 11;       // alarm-sound entries by alarm type code; entry 9 has no key
constexpr int kReplayChoices = 6; // 1, 5, 10, 15, 30, 60 minutes
constexpr int kCheckDays = 8;     // 0 every day, 1 Monday .. 7 Sunday
constexpr int kInitPages = 3;     // new page, preview, resume the last pages
constexpr int kMaxSpaceGb = 99;   // spin box ranges
constexpr int kMaxPackMinutes = 120;
constexpr int kMaxLogDays = 99;
constexpr int kDarkSkin = 1;               // ResourcesBlank
constexpr int kLightSkin = 2;              // ResourcesWhite
extern const char* const kCheckTimeFormat; // "H:mm", the time field's display form

} // namespace SystemConfigRules

// The state of the dialog's controls.
struct SystemConfigValues {
    int initPage = 0; // index of the start-page list; -1 when it shows no selection
    bool autoPower = false;
    bool autoLogin = false;
    bool startRecordPlan = false;
    bool recoverPreview = false;
    int replayIndex = 0; // 0..5
    bool popDialog = false;
    bool popEmap = false;
    bool acceptAll = false;
    bool eventDialog = false;
    QString sounds[SystemConfigRules::kSounds];
    bool autoFill = false;
    QString port;
    QString userName;
    QString password;
    bool isCheck = false;
    int checkDate = 0; // 0..7
    QTime checkTime{0, 0};
    QString language; // display name of the language
    bool fullScreen = false;
    QString picturePath;
    QString handleRecordPath;
    QString remoteRecordPath;
    QString backupRecordPath;
    int pictureType = 0; // 0 JPEG, 1 BMP, -1 neither button checked
    int recordType = 0;  // 0 H26X, 1 AVI, 2 MP4, -1 none checked
    int minLimitSpace = 0;
    int handlePackInterval = 0;
    int timePackInterval = 0;
    bool isCover = false;
    int alarmLogDays = 0;
    int systemLogDays = 0;
    int skin = SystemConfigRules::kDarkSkin; // style/style: 1 dark, 2 light

    bool operator==(const SystemConfigValues& other) const;
    bool operator!=(const SystemConfigValues& other) const { return !(*this == other); }
};

namespace SystemConfigRules {

// Minutes of a replay-time index (0..5 give 1, 5, 10, 15, 30, 60; others clamp to the ends).
int ReplayMinutes(int index);
// The index whose minutes a stored value reaches: below 5 gives 0, 5..9 1, 10..14 2, 15..29 3,
// 30..59 4, 60 and above 5.
int ReplayIndex(int minutes);
// Storage/Picture and Storage/Record as written: neither picture button gives 1 (BMP), no record
// button 2 (MP4).
int PictureValue(int pictureType);
int RecordValue(int recordType);
// "H:mm" of the time field; a time field always shows a time, so an invalid one reads 0:00.
QString CheckTimeText(const QTime& time);
// A text read with one- or two-digit hours ("9:05", "09:05"); invalid when it is no such time.
QTime ParseCheckTime(const QString& text);
// 2 for 2, 1 for any other skin number (start-up shows the dark skin for those).
int SkinNumber(int stored);

// Every key the save writes, with its value text, in the order of writing: the 41 settings from
// Basic/Init to Logs/SystemLogSaveTime (ten alarm sounds, entry 9 left out), then style/style.
QList<QPair<QString, QString>> ConfigEntries(const SystemConfigValues& values);

// What the controls show when the dialog opens on the context's settings: a start page outside 0..2
// shows none, a check day outside 0..7 shows every day, the pictures and records choose nothing for an
// unknown number, the spin boxes hold their ranges, the time reads 0:00 when it does not parse.
// savedSkin is Config.ini's style/style, which the running program shows only after a restart.
SystemConfigValues ValuesFromContext(const CAppContext& context, int savedSkin);

// Puts the values into the context's in-memory settings (all eleven sounds, entry 9 included).
void ApplyToContext(const SystemConfigValues& values, CAppContext& context);

struct SaveOutcome {
    bool configWritten = false;
    QString configError; // the file and the system's reason when it was not written
    bool autostartWritten = false;
    QString autostartError;
    // The language or the skin differs from the one in use, and Config.ini holds the new values,
    // so a restart shows them.
    bool restartWanted = false;
    // The logged-in user lacks the System Config right: nothing was written or changed.
    bool refused = false;
    bool Ok() const { return configWritten && autostartWritten; }
};

// The save: writes ConfigEntries into Config.ini (other keys kept, written whole through a temporary
// file; a path the operator left as it was keeps the form the file gave it, StoredProgramPath; a
// write that fails is kept in memory and written again later, UnwrittenFiles), puts the values into
// the context (also when the file could not be written: the running program works with what the user
// chose), then sets or removes the start-with-the-session entry (when autostart is null that counts
// as a failure). A change of language moves the alarm sounds of the tree's old language folder to
// the new language's (SoundForLanguage). Nothing is left unreported: each failure is in the outcome.
// A user's save (the dialog's Apply, Save and Restore come here): refused, with nothing written,
// nothing put into the context and the start entry left alone (refused, and a log line), when the
// logged-in user lacks the System Config right (UserRights::MayChange).
SaveOutcome SaveSystemConfig(const SystemConfigValues& values, CAppContext& context,
                             IAutostartEntry* autostart);

// Config.ini's style/style as the skin number of SkinNumber; 1 when there is no readable file.
int SavedSkin(const QString& configPath);

// A section button's caption: as it stands when it fits the room (pixels), else broken into two
// lines at the blank that leaves the wider line narrowest (the buttons are two lines high).
QString NavCaptionFitting(const QString& caption, const QFontMetrics& metrics, int room);

} // namespace SystemConfigRules
