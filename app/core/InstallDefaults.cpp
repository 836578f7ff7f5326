#include "InstallDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "ConfigRepair.h"
#include "ProgramDir.h"
#include "SafeFile.h"

bool WriteInstallDefaults(const QString& dataPath)
{
    if (dataPath.isEmpty() || !QDir(dataPath).exists())
        return false;
    const QString config = dataPath + QStringLiteral("/Config.ini");
    // A file that holds no setting is a lost one: it makes way (kept aside when it holds more than
    // blanks), and the installation's settings are written in its place.
    QString kept;
    const LostConfig lost = SetAsideLostConfigFile(config, &kept);
    if (lost == LostConfig::No && (QFileInfo::exists(config) || QFileInfo(config).isSymLink()))
        return false;
    if (lost != LostConfig::No)
        qWarning("Config.ini held no setting%s%s; the installation's settings are written",
                 kept.isEmpty() ? "" : ", kept as ", qPrintable(kept));
    return SafeWriteIni(config, [](QSettings& s) {
        s.setValue(QStringLiteral("Login/First"), QStringLiteral("true"));
        for (const auto& setting : InstallSettings())
            s.setValue(setting.first, setting.second);
    });
}

QList<QPair<QString, QString>> InstallSettings()
{
    return {
        {QStringLiteral("System/Language"), QStringLiteral("English")},
        {QStringLiteral("style/style"), QStringLiteral("1")},
    };
}

QList<QPair<QString, QString>> FirstRunStorageFolders(const QString& dataPath)
{
    return {
        {QStringLiteral("Storage/PicturePath"), dataPath + QStringLiteral("/Picture")},
        {QStringLiteral("Storage/HandleRecordPath"), dataPath + QStringLiteral("/HandleRecord")},
        {QStringLiteral("Storage/RemoteRecordPath"), dataPath + QStringLiteral("/RemoteRecord")},
        {QStringLiteral("Storage/BackupRecordPath"), dataPath + QStringLiteral("/BackupRecordPath")},
    };
}

QList<QPair<QString, QString>> FirstRunAlarmSounds(const QString& language)
{
    const QString folder = LanguageSoundFolder(language);
    const bool named = language == QLatin1String("Chinese") || language == QLatin1String("English");
    // Relative to the program's folder, which the program resolves when it reads them: a sound of
    // the tree is found wherever the tree was installed or copied.
    const auto value = [&](const char* name) {
        return folder + (named ? QLatin1String(name) : QLatin1String("alarm sensor.wav"));
    };
    return {
        {QStringLiteral("Alarm/Alarm_Motion"), value("motion detect.wav")},
        {QStringLiteral("Alarm/Alarm_Shelter"), value("video shelter.wav")},
        {QStringLiteral("Alarm/Alarm_Lost"), value("video lost.wav")},
        {QStringLiteral("Alarm/Alarm_Analyze"), value("analyze.wav")},
        {QStringLiteral("Alarm/Alarm_Alarm"), value("alarm sensor.wav")},
        {QStringLiteral("Alarm/Alarm_DiskFul"), value("diskfull.wav")},
        {QStringLiteral("Alarm/Alarm_DiskError"), value("disk error.wav")},
        {QStringLiteral("Alarm/Alarm_Disconnect"), value("disconnect.wav")},
    };
}
