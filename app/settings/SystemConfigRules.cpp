/*
 * Maps the system configuration dialog's control state to Config.ini entries and to the
 * application context, and back. ValuesFromContext fills the controls from the context, clamping
 * or blanking values out of range, and ConfigEntries turns values into ordered key and value
 * texts. SaveSystemConfig checks the user's right, moves the language-dependent alarm sounds, and
 * writes the entries through SafeWriteIni, reading the old skin from the same file first. It then
 * applies the values to the context and sets the autostart entry. The small converters for replay
 * minutes, picture and record codes, check time and skin serve both directions.
 */
#include "SystemConfigRules.h"

#include <QMap>
#include <QSettings>
#include <algorithm>

#include "AutostartEntry.h"
#include "CAppContext.h"
#include "CInitLanguage.h"
#include "ConfigValue.h"
#include "ProgramDir.h"
#include "SafeFile.h"
#include "UserRights.h"

namespace SystemConfigRules {

const char* const kCheckTimeFormat = "H:mm";

namespace {

// Ascending order is required: ReplayIndex keeps the last entry a value reaches.
constexpr int kReplayMinutes[kReplayChoices] = {1, 5, 10, 15, 30, 60};

// The sound keys in the order of writing, with the alarm type code each carries.
struct SoundKey {
    const char* key;
    int code;
};
// The code is the index into sounds. No key carries code 9, so sounds[9] is never written to the
// file, though ApplyToContext still copies it.
constexpr SoundKey kSoundKeys[] = {
    {"Alarm/Alarm_Alarm", 0},       {"Alarm/Alarm_Motion", 1},     {"Alarm/Alarm_Shelter", 2},
    {"Alarm/Alarm_Lost", 3},        {"Alarm/Alarm_DiskFul", 4},    {"Alarm/Alarm_DiskError", 5},
    {"Alarm/Alarm_SoundDetect", 6}, {"Alarm/Alarm_Disconnect", 7}, {"Alarm/Alarm_Analyze", 8},
    {"Alarm/Alarm_Sys", 10},
};

bool IsPathKey(const QString& key)
{
    // "Storage/PicturePath" is a path key, while "Storage/Picture" is not because it does not end
    // with "Path".
    if (key.startsWith(QLatin1String("Storage/")) && key.endsWith(QLatin1String("Path")))
        return true;
    return std::any_of(std::begin(kSoundKeys), std::end(kSoundKeys),
                       [&](const SoundKey& s) { return key == QLatin1String(s.key); });
}

QString Flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

int Within(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

} // namespace

int ReplayMinutes(int index)
{
    // Out-of-range indexes clamp: 7 gives 60 minutes and -1 gives 1.
    return kReplayMinutes[Within(index, 0, kReplayChoices - 1)];
}

int ReplayIndex(int minutes)
{
    int index = 0;
    // Example: 12 minutes reaches 5 and 10 but not 15, so the index is 2. Zero or negative minutes
    // leave index 0.
    for (int i = 1; i < kReplayChoices; ++i) {
        if (minutes >= kReplayMinutes[i])
            index = i;
    }
    return index;
}

int PictureValue(int pictureType)
{
    // Any nonzero type, including -1 for no button, is written as 1.
    return pictureType == 0 ? 0 : 1;
}

int RecordValue(int recordType)
{
    // Any value other than 0 and 1, including -1, is written as 2.
    if (recordType == 0)
        return 0;
    return recordType == 1 ? 1 : 2;
}

QString CheckTimeText(const QTime& time)
{
    // "H" writes no leading zero: 9:05, not 09:05.
    return (time.isValid() ? time : QTime(0, 0)).toString(QLatin1String(kCheckTimeFormat));
}

QTime ParseCheckTime(const QString& text)
{
    // "h" takes one or two digits; a text with anything around the time is no time.
    return QTime::fromString(text.trimmed() == text ? text : QString(), QStringLiteral("h:mm"));
}

int SkinNumber(int stored)
{
    // 2 stays 2, while 0, 1, 3 or any other number gives 1.
    return stored == kLightSkin ? kLightSkin : kDarkSkin;
}

QList<QPair<QString, QString>> ConfigEntries(const SystemConfigValues& v)
{
    QList<QPair<QString, QString>> e;
    auto add = [&e](const char* key, const QString& value) { e.append({QLatin1String(key), value}); };
    // A start page of -1 is written as "-1".
    add("Basic/Init", QString::number(v.initPage));
    add("Basic/AutoPower", Flag(v.autoPower));
    add("Login/AutoLogin", Flag(v.autoLogin));
    add("Basic/StartRecordPlan", Flag(v.startRecordPlan));
    add("Basic/RecoverPreview", Flag(v.recoverPreview));
    add("Basic/ReplayTime", QString::number(ReplayMinutes(v.replayIndex)));
    add("Alarm/PopDialog", Flag(v.popDialog));
    add("Alarm/PopEmap", Flag(v.popEmap));
    add("Alarm/AcceptAll", Flag(v.acceptAll));
    add("Alarm/EventDialog", Flag(v.eventDialog));
    // The sounds follow kSoundKeys order, so code 10 is written after code 8 and entry 9 is
    // skipped.
    for (const SoundKey& s : kSoundKeys)
        add(s.key, v.sounds[s.code]);
    add("Device/AutoFill", Flag(v.autoFill));
    add("Device/Port", v.port);
    add("Device/UserName", v.userName);
    add("Device/PassWord", v.password);
    add("System/isCheck", Flag(v.isCheck));
    add("System/CheckDate", QString::number(v.checkDate));
    add("System/CheckTime", CheckTimeText(v.checkTime));
    add("System/Language", v.language);
    add("System/Maxtype", Flag(v.fullScreen));
    add("Storage/PicturePath", v.picturePath);
    add("Storage/HandleRecordPath", v.handleRecordPath);
    add("Storage/RemoteRecordPath", v.remoteRecordPath);
    add("Storage/BackupRecordPath", v.backupRecordPath);
    add("Storage/Picture", QString::number(PictureValue(v.pictureType)));
    add("Storage/Record", QString::number(RecordValue(v.recordType)));
    add("Storage/MiniLimitSpace", QString::number(v.minLimitSpace));
    add("Storage/HandlePackInterval", QString::number(v.handlePackInterval));
    add("Storage/TimePackInterval", QString::number(v.timePackInterval));
    add("Storage/isCover", Flag(v.isCover));
    add("Logs/AlarmLogSaveTime", QString::number(v.alarmLogDays));
    add("Logs/SystemLogSaveTime", QString::number(v.systemLogDays));
    add("style/style", QString::number(SkinNumber(v.skin)));
    return e;
}

SystemConfigValues ValuesFromContext(const CAppContext& c, int savedSkin)
{
    SystemConfigValues v;
    const int init = c.nInitPage.load();
    // Example: a stored start page of 5 becomes -1, and the list shows no selection.
    v.initPage = init >= 0 && init < kInitPages ? init : -1;
    v.autoPower = c.bAutoPower;
    v.autoLogin = c.bAutoLogin;
    v.startRecordPlan = c.bStartRecordPlan;
    v.recoverPreview = c.bRecoverPreview;
    // A value between choices rounds down: 20 minutes gives index 3, which a later save writes
    // back as 15.
    v.replayIndex = ReplayIndex(c.nReplayTime);
    v.popDialog = c.bPopDialog;
    v.popEmap = c.bPopEmap;
    v.acceptAll = c.bAcceptAll;
    v.eventDialog = c.bEventDialog;
    for (int i = 0; i < kSounds; ++i)
        v.sounds[i] = c.strAlarmSound[i];
    v.autoFill = c.bAutoFill;
    v.port = c.strDevPort;
    v.userName = c.strDevUserName;
    v.password = c.strDevPassWord;
    v.isCheck = c.bIsCheck;
    const int day = c.nCheckDate.load();
    // Example: a stored day of 9 shows every day (0).
    v.checkDate = day >= 0 && day < kCheckDays ? day : 0;
    const QTime time = ParseCheckTime(c.strCheckTime);
    v.checkTime = time.isValid() ? time : QTime(0, 0);
    v.language = c.strLanguage;
    v.fullScreen = c.bMaxtype;
    const StorageFolders folders = c.GetStorageFolders();
    v.picturePath = folders.picture;
    v.handleRecordPath = folders.handleRecord;
    v.remoteRecordPath = folders.remoteRecord;
    v.backupRecordPath = folders.backupRecord;
    const int picture = c.nPictureType.load();
    v.pictureType = picture == 0 || picture == 1 ? picture : -1;
    const int record = c.nRecordType.load();
    v.recordType = record >= 0 && record <= 2 ? record : -1;
    // Example: a stored 150 GB shows as 99, the spin box's top.
    v.minLimitSpace = Within(c.nMiniLimitSpace, 0, kMaxSpaceGb);
    v.handlePackInterval = Within(c.nHandlePackInterval, 0, kMaxPackMinutes);
    v.timePackInterval = Within(c.nTimePackInterval, 0, kMaxPackMinutes);
    v.isCover = c.bIsCover;
    v.alarmLogDays = Within(c.nAlarmLogSaveTime, 0, kMaxLogDays);
    v.systemLogDays = Within(c.nSystemLogSaveTime, 0, kMaxLogDays);
    // Taken from the file rather than the context, since the running program shows a new skin only
    // after a restart.
    v.skin = SkinNumber(savedSkin);
    return v;
}

void ApplyToContext(const SystemConfigValues& v, CAppContext& c)
{
    c.nInitPage = v.initPage;
    c.bAutoPower = v.autoPower;
    c.bAutoLogin = v.autoLogin;
    c.bStartRecordPlan = v.startRecordPlan;
    c.bRecoverPreview = v.recoverPreview;
    // Index 3 is stored as 15 minutes.
    c.nReplayTime = ReplayMinutes(v.replayIndex);
    c.bPopDialog = v.popDialog;
    c.bPopEmap = v.popEmap;
    c.bAcceptAll = v.acceptAll;
    c.bEventDialog = v.eventDialog;
    for (int i = 0; i < kSounds; ++i)
        c.strAlarmSound[i] = v.sounds[i];
    c.bAutoFill = v.autoFill;
    c.strDevPort = v.port;
    c.strDevUserName = v.userName;
    c.strDevPassWord = v.password;
    c.bIsCheck = v.isCheck;
    c.nCheckDate = v.checkDate;
    // Any time is stored in the "H:mm" form, so "09:05" read earlier is put back as "9:05".
    c.strCheckTime = CheckTimeText(v.checkTime);
    c.strLanguage = v.language;
    c.bMaxtype = v.fullScreen;
    // The recording and snapshot threads read the folders: one copy replaces all four at once.
    StorageFolders folders;
    folders.picture = v.picturePath;
    folders.handleRecord = v.handleRecordPath;
    folders.remoteRecord = v.remoteRecordPath;
    folders.backupRecord = v.backupRecordPath;
    c.SetStorageFolders(folders);
    // Stored as the file values, so -1 becomes 1 for pictures and 2 for records.
    c.nPictureType = PictureValue(v.pictureType);
    c.nRecordType = RecordValue(v.recordType);
    c.nMiniLimitSpace = v.minLimitSpace;
    c.nHandlePackInterval = v.handlePackInterval;
    c.nTimePackInterval = v.timePackInterval;
    c.bIsCover = v.isCover;
    c.nAlarmLogSaveTime = v.alarmLogDays;
    c.nSystemLogSaveTime = v.systemLogDays;
}

int SavedSkin(const QString& configPath)
{
    // An empty path gives the dark skin without opening any file.
    if (configPath.isEmpty())
        return kDarkSkin;
    const QSettings config(configPath, QSettings::IniFormat);
    return SkinNumber(SettingWholeNumber(config, QStringLiteral("style/style")));
}

SaveOutcome SaveSystemConfig(const SystemConfigValues& values, CAppContext& context,
                             IAutostartEntry* autostart)
{
    SaveOutcome out;
    // Both error texts get the same translated message, and the function returns before the file,
    // the context or the autostart entry is touched.
    if (!UserRights::MayChange(MenuRights::kSystemCfg, "save the system configuration")) {
        out.refused = true;
        out.configError = out.autostartError = Translate(UserRights::NoChangeRightKey());
        return out;
    }
    // Compared against the context before ApplyToContext replaces strLanguage, and
    // SoundForLanguage is given the old language for the same reason.
    const bool languageChanged = values.language != context.strLanguage;
    // The tree's alarm sounds of the old language become those of the new one (a sound the operator
    // chose elsewhere stays), written as the first run writes them: relative to the program folder.
    SystemConfigValues saved = values;
    QMap<QString, QString> movedSounds; // key, stored text
    if (languageChanged) {
        for (const SoundKey& s : kSoundKeys) {
            // An empty answer means the sound is not one of the tree's old-language sounds, and it
            // stays as chosen.
            const QString moved =
                SoundForLanguage(saved.sounds[s.code], context.strLanguage, values.language);
            if (moved.isEmpty())
                continue;
            // The context and saved values get the resolved path, while the file gets the relative
            // text kept in movedSounds.
            saved.sounds[s.code] = ResolveProgramPath(moved);
            movedSounds.insert(QLatin1String(s.key), moved);
        }
    }
    // Stays kDarkSkin if the write callback never runs.
    int skinBefore = kDarkSkin;
    const QList<QPair<QString, QString>> entries = ConfigEntries(saved);
    out.configWritten = SafeWriteIni(
        context.ConfigPath(),
        [&](QSettings& config) {
            // Read before the loop writes style/style, so the comparison is with the skin the file
            // held, the one in use.
            skinBefore = SkinNumber(SettingWholeNumber(config, QStringLiteral("style/style")));
            for (const auto& entry : entries) {
                // The controls show paths resolved; one the operator left as it was keeps the form
                // the file gave it (a tree's own relative path stays relative).
                QString value = movedSounds.contains(entry.first) ? movedSounds.value(entry.first)
                                : IsPathKey(entry.first)
                                    ? StoredProgramPath(entry.second, SettingText(config, entry.first))
                                    : entry.second;
                // A sound of the tree is stored relative (as the first run stores it), whatever form
                // the controls or a restored backup gave it.
                if (entry.first.startsWith(QLatin1String("Alarm/Alarm_")))
                    value = TreeSoundText(value);
                config.setValue(entry.first, value);
            }
        },
        &out.configError, WriteFailure::Keep);
    // Applied even when the file write failed.
    ApplyToContext(saved, context);
    if (autostart) {
        out.autostartWritten = autostart->SetEnabled(values.autoPower, &out.autostartError);
    } else {
        // autostartWritten stays false here, so Ok() reports false.
        out.autostartError = QStringLiteral("no start-with-the-session entry is available");
    }
    // Example: the language is unchanged, the file held skin 1 and the values hold 2, so a restart
    // is wanted, but only if the file was written.
    out.restartWanted = out.configWritten && (languageChanged || SkinNumber(values.skin) != skinBefore);
    return out;
}

} // namespace SystemConfigRules

bool SystemConfigValues::operator==(const SystemConfigValues& o) const
{
    // The entries collapse some states into one text: pictureType -1 and 1 both write "1", replay
    // index 5 and 7 both write "60", and sounds[9] has no key. These fields are therefore compared
    // directly as well.
    return SystemConfigRules::ConfigEntries(*this) == SystemConfigRules::ConfigEntries(o) &&
           sounds[9] == o.sounds[9] && pictureType == o.pictureType && recordType == o.recordType &&
           replayIndex == o.replayIndex;
}

QString SystemConfigRules::NavCaptionFitting(const QString& caption, const QFontMetrics& metrics, int room)
{
    if (metrics.horizontalAdvance(caption) <= room)
        return caption;
    QString best = caption;
    int bestWidth = metrics.horizontalAdvance(caption);
    // Each blank is tried as the break, and the split whose wider line is narrowest is kept. With
    // no blank, or no split narrower than the caption, the caption is returned unbroken even when
    // it does not fit.
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at >= 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        const int wider = std::max(metrics.horizontalAdvance(caption.left(at)),
                                   metrics.horizontalAdvance(caption.mid(at + 1)));
        // A strict comparison keeps the earlier of two equally good splits.
        if (wider < bestWidth) {
            bestWidth = wider;
            best = caption.left(at) + QLatin1Char('\n') + caption.mid(at + 1);
        }
    }
    return best;
}
