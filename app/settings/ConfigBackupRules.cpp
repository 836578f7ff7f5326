#include "ConfigBackupRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <climits>

#include "ConfigValue.h"
#include "ProgramDir.h"
#include "SafeFile.h"
#include "TextKey.h"

namespace ConfigBackup {

const char* const kMarkerKey = "Zorvik/ConfigType";
const char* const kMarkerValue = "SystemConfig";

namespace {

using namespace SystemConfigRules;

// Every text the restore takes over as it stands; a hostile value in any of them refuses the file.
const char* const kTextKeys[] = {
    "Alarm/Alarm_Alarm",
    "Alarm/Alarm_Motion",
    "Alarm/Alarm_Shelter",
    "Alarm/Alarm_Lost",
    "Alarm/Alarm_DiskFul",
    "Alarm/Alarm_DiskError",
    "Alarm/Alarm_SoundDetect",
    "Alarm/Alarm_Disconnect",
    "Alarm/Alarm_Sys",
    "Alarm/Alarm_Analyze",
    "Device/Port",
    "Device/UserName",
    "Device/PassWord",
    "System/Language",
    "System/CheckTime",
    "Storage/PicturePath",
    "Storage/HandleRecordPath",
    "Storage/RemoteRecordPath",
    "Storage/BackupRecordPath",
};

bool Hostile(const QString& text)
{
    if (text.size() > kMaxTextChars)
        return true;
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Reads the keys of a whole backup in the form the backup writes them; the first value that is not of
// its form is remembered (Failed), and what it gave is no setting.
class BackupReader {
public:
    explicit BackupReader(const QSettings& file) : m_file(file) {}

    QString Text(const char* key) const { return SettingText(m_file, QLatin1String(key)); }
    // "true" or "false".
    bool Flag(const char* key)
    {
        const QString text = Text(key);
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            Fail(key, kInvalid);
        return text == QLatin1String("true");
    }
    // A decimal number as the backup writes it ("7", "-1"), within low..high.
    int Number(const char* key, int low, int high)
    {
        const QString text = Text(key);
        bool ok = false;
        const int n = text.toInt(&ok, 10);
        if (!ok || QString::number(n) != text || n < low || n > high) {
            Fail(key, kInvalid);
            return low;
        }
        return n;
    }
    QTime Time(const char* key, const QTime& otherwise)
    {
        const QTime time = ParseCheckTime(Text(key));
        if (!time.isValid())
            Fail(key, kInvalid);
        return time.isValid() ? time : otherwise;
    }
    // An absolute path that never goes up a folder (a backup comes from anywhere: a relative or "../"
    // path would name a folder that depends on where the program runs); a sound may be empty (an
    // alarm kind without a sound), a storage folder may not. A sound may also name a file of the
    // tree's sound folder as Config.ini stores it (IsTreeSoundText), read as the path it names here.
    QString Path(const char* key, bool mayBeEmpty)
    {
        const QString text = Text(key);
        if (text.isEmpty()) {
            if (!mayBeEmpty)
                Fail(key, kInvalid);
            return text;
        }
        if (mayBeEmpty && IsTreeSoundText(text))
            return ResolveProgramPath(text);
        // A Qt resource path (":/pic") passes QDir's absolute-path test but is no file of the disk.
        if (text.startsWith(QLatin1Char(':'))) {
            Fail(key,
                 TEXT_KEY("Main.The backup holds a path that names no folder or file on this computer:"));
            return text;
        }
        const bool upward = text.split(QLatin1Char('/')).contains(QLatin1String(".."));
        if (!QDir::isAbsolutePath(text) || upward)
            Fail(key, TEXT_KEY("Main.The backup holds a path that is relative or goes up a folder:"));
        return text;
    }

    bool Failed() const { return m_reasonKey != nullptr; }
    const char* ReasonKey() const { return m_reasonKey; }
    QString FailedKey() const { return m_failedKey; }

private:
    static constexpr const char* kInvalid = TEXT_KEY("Main.The backup holds a value that is not valid:");
    void Fail(const char* key, const char* reasonKey)
    {
        if (m_reasonKey)
            return;
        m_reasonKey = reasonKey;
        m_failedKey = QLatin1String(key);
    }

    const QSettings& m_file;
    const char* m_reasonKey = nullptr;
    QString m_failedKey;
};

RestoreResult Refused(const char* reasonKey, const QString& detail = QString())
{
    RestoreResult r;
    r.reasonKey = reasonKey;
    r.detail = detail;
    return r;
}

} // namespace

bool BackupContent(const QString& path, const SystemConfigValues& values, QByteArray* content, QString* error)
{
    const auto entries = ConfigEntries(values);
    return NewIniContent(
        path,
        [&](QSettings& file) {
            file.setValue(QLatin1String(kMarkerKey), QLatin1String(kMarkerValue));
            for (const auto& entry : entries) {
                // A sound of the tree as Config.ini stores it: relative, so the backup names the
                // sound of whichever tree restores it.
                const bool sound = entry.first.startsWith(QLatin1String("Alarm/Alarm_"));
                file.setValue(entry.first, sound ? TreeSoundText(entry.second) : entry.second);
            }
        },
        content, error);
}

bool WriteBackup(const QString& path, const SystemConfigValues& values, QString* error)
{
    QByteArray content;
    return BackupContent(path, values, &content, error) &&
           SafeWriteFile(path, content, error, WriteFailure::Export);
}

RestoreResult ReadBackup(const QString& path, const SystemConfigValues& current, const QStringList& languages)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return Refused(TEXT_KEY("Main.The file cannot be read."), path);
    if (info.size() > kMaxFileBytes)
        return Refused(TEXT_KEY("Main.The file is too large for a configuration backup."), path);

    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        return Refused(TEXT_KEY("Main.The file cannot be read."), path);
    if (HoldsSerialisedVariant(raw.read(kMaxFileBytes)))
        return Refused(TEXT_KEY("Main.The file is damaged."), path);
    raw.close();
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        return Refused(TEXT_KEY("Main.The file cannot be read."), path);
    if (file.status() != QSettings::NoError)
        return Refused(TEXT_KEY("Main.The file is damaged."), path);
    if (SettingText(file, QLatin1String(kMarkerKey)) != QLatin1String(kMarkerValue))
        return Refused(TEXT_KEY("Main.The file is not a system configuration backup."), path);
    for (const char* key : kTextKeys) {
        if (Hostile(SettingText(file, QLatin1String(key))))
            return Refused(
                TEXT_KEY("Main.The file holds a value that is too long or has control characters."),
                QLatin1String(key));
    }
    // Only a whole backup is restored: a file cut short would leave settings (the storage folders)
    // empty, so one missing key refuses it, and nothing changes.
    for (const auto& entry : ConfigEntries(current)) {
        if (!file.contains(entry.first))
            return Refused(TEXT_KEY("Main.The backup is not whole; it lacks the setting"), entry.first);
    }

    BackupReader in(file);
    RestoreResult r;
    SystemConfigValues& v = r.values;
    v = current;
    v.initPage = in.Number("Basic/Init", -1, kInitPages - 1);
    v.autoLogin = in.Flag("Login/AutoLogin");
    v.autoPower = in.Flag("Basic/AutoPower");
    v.startRecordPlan = in.Flag("Basic/StartRecordPlan");
    v.recoverPreview = in.Flag("Basic/RecoverPreview");
    v.replayIndex = ReplayIndex(in.Number("Basic/ReplayTime", 0, INT_MAX));
    v.popDialog = in.Flag("Alarm/PopDialog");
    v.popEmap = in.Flag("Alarm/PopEmap");
    v.acceptAll = in.Flag("Alarm/AcceptAll");
    v.eventDialog = in.Flag("Alarm/EventDialog");
    v.sounds[0] = in.Path("Alarm/Alarm_Alarm", true);
    v.sounds[1] = in.Path("Alarm/Alarm_Motion", true);
    v.sounds[2] = in.Path("Alarm/Alarm_Shelter", true);
    v.sounds[3] = in.Path("Alarm/Alarm_Lost", true);
    v.sounds[4] = in.Path("Alarm/Alarm_DiskFul", true);
    v.sounds[5] = in.Path("Alarm/Alarm_DiskError", true);
    v.sounds[6] = in.Path("Alarm/Alarm_SoundDetect", true);
    v.sounds[7] = in.Path("Alarm/Alarm_Disconnect", true);
    v.sounds[10] = in.Path("Alarm/Alarm_Sys", true);
    v.sounds[8] = in.Path("Alarm/Alarm_Analyze", true);
    v.autoFill = in.Flag("Device/AutoFill");
    v.port = in.Text("Device/Port");
    v.userName = in.Text("Device/UserName");
    v.password = in.Text("Device/PassWord");
    v.fullScreen = in.Flag("System/Maxtype");
    // A language this installation does not offer leaves the selection as it is.
    const QString language = in.Text("System/Language");
    if (languages.contains(language))
        v.language = language;
    v.isCheck = in.Flag("System/isCheck");
    v.checkDate = in.Number("System/CheckDate", 0, kCheckDays - 1);
    v.checkTime = in.Time("System/CheckTime", v.checkTime);
    v.picturePath = in.Path("Storage/PicturePath", false);
    v.handleRecordPath = in.Path("Storage/HandleRecordPath", false);
    v.remoteRecordPath = in.Path("Storage/RemoteRecordPath", false);
    v.backupRecordPath = in.Path("Storage/BackupRecordPath", false);
    v.pictureType = in.Number("Storage/Picture", 0, 1);
    v.recordType = in.Number("Storage/Record", 0, 2);
    // The spin boxes hold a number within their ranges, as they would when it is typed.
    v.minLimitSpace = std::min(in.Number("Storage/MiniLimitSpace", 0, INT_MAX), kMaxSpaceGb);
    v.handlePackInterval = std::min(in.Number("Storage/HandlePackInterval", 0, INT_MAX), kMaxPackMinutes);
    v.timePackInterval = std::min(in.Number("Storage/TimePackInterval", 0, INT_MAX), kMaxPackMinutes);
    v.isCover = in.Flag("Storage/isCover");
    v.alarmLogDays = std::min(in.Number("Logs/AlarmLogSaveTime", 0, INT_MAX), kMaxLogDays);
    v.systemLogDays = std::min(in.Number("Logs/SystemLogSaveTime", 0, INT_MAX), kMaxLogDays);
    const int skin = in.Number("style/style", kDarkSkin, kLightSkin);
    if (skin == kDarkSkin || skin == kLightSkin)
        v.skin = skin;
    if (in.Failed())
        return Refused(in.ReasonKey(), in.FailedKey());
    r.ok = true;
    return r;
}

} // namespace ConfigBackup
