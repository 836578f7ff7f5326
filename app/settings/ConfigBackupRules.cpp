#include "ConfigBackupRules.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "ConfigValue.h"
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

RestoreResult Refused(const char* reasonKey, const QString& detail = QString())
{
    RestoreResult r;
    r.reasonKey = reasonKey;
    r.detail = detail;
    return r;
}

} // namespace

bool WriteBackup(const QString& path, const SystemConfigValues& values, QString* error)
{
    const auto entries = ConfigEntries(values);
    return SafeWriteIni(
        path,
        [&](QSettings& file) {
            file.setValue(QLatin1String(kMarkerKey), QLatin1String(kMarkerValue));
            for (const auto& entry : entries)
                file.setValue(entry.first, entry.second);
        },
        error);
}

RestoreResult ReadBackup(const QString& path, const SystemConfigValues& current, const QStringList& languages)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return Refused(TEXT_KEY("Main.The file cannot be read."), path);
    if (info.size() > kMaxFileBytes)
        return Refused(TEXT_KEY("Main.The file is too large for a configuration backup."), path);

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

    auto text = [&](const char* key) { return SettingText(file, QLatin1String(key)); };
    auto flag = [&](const char* key) { return SettingFlag(file, QLatin1String(key)); };
    auto whole = [&](const char* key) { return SettingWholeNumber(file, QLatin1String(key)); };
    auto leading = [&](const char* key, int high) {
        return std::clamp(SettingLeadingNumber(file, QLatin1String(key)), 0, high);
    };

    RestoreResult r;
    r.ok = true;
    SystemConfigValues& v = r.values;
    v = current;
    const int init = whole("Basic/Init");
    v.initPage = init >= 0 && init < kInitPages ? init : -1;
    v.autoLogin = flag("Login/AutoLogin");
    v.autoPower = flag("Basic/AutoPower");
    v.startRecordPlan = flag("Basic/StartRecordPlan");
    v.recoverPreview = flag("Basic/RecoverPreview");
    v.replayIndex = ReplayIndex(whole("Basic/ReplayTime"));
    v.popDialog = flag("Alarm/PopDialog");
    v.popEmap = flag("Alarm/PopEmap");
    v.acceptAll = flag("Alarm/AcceptAll");
    v.eventDialog = flag("Alarm/EventDialog");
    v.sounds[0] = text("Alarm/Alarm_Alarm");
    v.sounds[1] = text("Alarm/Alarm_Motion");
    v.sounds[2] = text("Alarm/Alarm_Shelter");
    v.sounds[3] = text("Alarm/Alarm_Lost");
    v.sounds[4] = text("Alarm/Alarm_DiskFul");
    v.sounds[5] = text("Alarm/Alarm_DiskError");
    v.sounds[6] = text("Alarm/Alarm_SoundDetect");
    v.sounds[7] = text("Alarm/Alarm_Disconnect");
    v.sounds[10] = text("Alarm/Alarm_Sys");
    v.sounds[8] = text("Alarm/Alarm_Analyze");
    v.autoFill = flag("Device/AutoFill");
    v.port = text("Device/Port");
    v.userName = text("Device/UserName");
    v.password = text("Device/PassWord");
    v.fullScreen = flag("System/Maxtype");
    const QString language = text("System/Language");
    if (languages.contains(language))
        v.language = language;
    v.isCheck = flag("System/isCheck");
    // A day the list does not offer shows every day, as when the dialog opens.
    const int day = std::max(0, SettingLeadingNumber(file, QStringLiteral("System/CheckDate")));
    v.checkDate = day < kCheckDays ? day : 0;
    const QTime time = ParseCheckTime(text("System/CheckTime"));
    if (time.isValid())
        v.checkTime = time;
    v.picturePath = text("Storage/PicturePath");
    v.handleRecordPath = text("Storage/HandleRecordPath");
    v.remoteRecordPath = text("Storage/RemoteRecordPath");
    v.backupRecordPath = text("Storage/BackupRecordPath");
    const int picture = whole("Storage/Picture");
    if (picture == 0 || picture == 1)
        v.pictureType = picture;
    const int record = whole("Storage/Record");
    if (record >= 0 && record <= 2)
        v.recordType = record;
    v.minLimitSpace = leading("Storage/MiniLimitSpace", kMaxSpaceGb);
    v.handlePackInterval = leading("Storage/HandlePackInterval", kMaxPackMinutes);
    v.timePackInterval = leading("Storage/TimePackInterval", kMaxPackMinutes);
    v.isCover = flag("Storage/isCover");
    v.alarmLogDays = leading("Logs/AlarmLogSaveTime", kMaxLogDays);
    v.systemLogDays = leading("Logs/SystemLogSaveTime", kMaxLogDays);
    const int skin = whole("style/style");
    if (skin == kDarkSkin || skin == kLightSkin)
        v.skin = skin;
    return r;
}

} // namespace ConfigBackup
