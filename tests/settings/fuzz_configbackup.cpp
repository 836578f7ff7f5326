// A configuration backup file made of arbitrary bytes, read as the restore reads it. Whatever the file
// holds, the restore either refuses it with a reason or gives settings the dialog's controls can show:
// numbers inside the controls' ranges, texts of bounded length without control characters, absolute
// paths that never go up a folder, and a language and a check time that were offered or kept.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "ConfigBackupRules.h"

namespace {

bool Sound(const QString& text)
{
    if (text.size() > ConfigBackup::kMaxTextChars)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool AbsoluteDownward(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SystemConfigRules;
    static const std::string path = fuzzScratchPath("backup.ini");
    writeFuzzFileAnew(path, data, size);

    static const QStringList languages = {QStringLiteral("English"), QStringLiteral("Deutsch")};
    SystemConfigValues before;
    before.language = QStringLiteral("English");
    before.checkTime = QTime(6, 30);
    before.sounds[9] = QStringLiteral("nine");
    const ConfigBackup::RestoreResult r =
        ConfigBackup::ReadBackup(QString::fromStdString(path), before, languages);
    if (!r.ok) {
        Require(r.reasonKey != nullptr);
        return 0;
    }
    const SystemConfigValues& v = r.values;
    Require(v.initPage >= -1 && v.initPage < kInitPages);
    Require(v.replayIndex >= 0 && v.replayIndex < kReplayChoices);
    Require(v.checkDate >= 0 && v.checkDate < kCheckDays);
    Require(v.checkTime.isValid());
    Require(languages.contains(v.language));
    Require(v.pictureType == 0 || v.pictureType == 1);
    Require(v.recordType >= 0 && v.recordType <= 2);
    Require(v.minLimitSpace >= 0 && v.minLimitSpace <= kMaxSpaceGb);
    Require(v.handlePackInterval >= 0 && v.handlePackInterval <= kMaxPackMinutes);
    Require(v.timePackInterval >= 0 && v.timePackInterval <= kMaxPackMinutes);
    Require(v.alarmLogDays >= 0 && v.alarmLogDays <= kMaxLogDays);
    Require(v.systemLogDays >= 0 && v.systemLogDays <= kMaxLogDays);
    Require(v.skin == kDarkSkin || v.skin == kLightSkin);
    Require(v.sounds[9] == before.sounds[9]);
    for (const QString& text : {v.port, v.userName, v.password, v.picturePath, v.handleRecordPath,
                                v.remoteRecordPath, v.backupRecordPath})
        Require(Sound(text));
    for (int i = 0; i < kSounds; ++i)
        Require(Sound(v.sounds[i]));
    // A restored path is absolute and never goes up a folder; the storage folders are never empty.
    for (const QString& folder : {v.picturePath, v.handleRecordPath, v.remoteRecordPath, v.backupRecordPath})
        Require(AbsoluteDownward(folder));
    for (int i = 0; i < kSounds; ++i)
        Require(i == 9 || v.sounds[i].isEmpty() || AbsoluteDownward(v.sounds[i]));
    return 0;
}
