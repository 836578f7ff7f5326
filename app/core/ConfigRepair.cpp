#include "ConfigRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

#include "CInitLanguage.h"
#include "ConfigValue.h"
#include "InstallDefaults.h"
#include "SafeFile.h"
#include "TextKey.h"

namespace {

// Far beyond any settings file; what lies past it is not read.
constexpr qint64 kMaxConfigBytes = 4 * 1024 * 1024;

enum class Form { Flag, Whole, Leading, Skin, Language, Text };

// The keys whose value has a form other than text (every other key, known or not, is text).
const QHash<QString, Form>& KeyForms()
{
    static const QHash<QString, Form> forms = {
        {QStringLiteral("Login/AutoLogin"), Form::Flag},
        {QStringLiteral("Login/First"), Form::Flag},
        {QStringLiteral("Login/RemeberPW"), Form::Flag},
        {QStringLiteral("Basic/Init"), Form::Whole},
        {QStringLiteral("Basic/AutoPower"), Form::Flag},
        {QStringLiteral("Basic/StartRecordPlan"), Form::Flag},
        {QStringLiteral("Basic/RecoverPreview"), Form::Flag},
        {QStringLiteral("Basic/ReplayTime"), Form::Whole},
        {QStringLiteral("Basic/Disableornecloud"), Form::Flag},
        {QStringLiteral("Basic/Disablekelvacloud"), Form::Flag},
        {QStringLiteral("Alarm/PopDialog"), Form::Flag},
        {QStringLiteral("Alarm/PopEmap"), Form::Flag},
        {QStringLiteral("Alarm/AcceptAll"), Form::Flag},
        {QStringLiteral("Alarm/EventDialog"), Form::Flag},
        {QStringLiteral("Device/AutoFill"), Form::Flag},
        {QStringLiteral("System/Maxtype"), Form::Flag},
        {QStringLiteral("System/Language"), Form::Language},
        {QStringLiteral("System/isCheck"), Form::Flag},
        {QStringLiteral("System/CheckDate"), Form::Leading},
        {QStringLiteral("Storage/Picture"), Form::Whole},
        {QStringLiteral("Storage/Record"), Form::Whole},
        {QStringLiteral("Storage/MiniLimitSpace"), Form::Leading},
        {QStringLiteral("Storage/HandlePackInterval"), Form::Leading},
        {QStringLiteral("Storage/TimePackInterval"), Form::Leading},
        {QStringLiteral("Storage/isCover"), Form::Flag},
        {QStringLiteral("Logs/AlarmLogSaveTime"), Form::Leading},
        {QStringLiteral("Logs/SystemLogSaveTime"), Form::Leading},
        {QStringLiteral("pellox/ServerPort"), Form::Leading},
        {QStringLiteral("pellox/type"), Form::Leading},
        {QStringLiteral("P2P/p2p"), Form::Whole},
        {QStringLiteral("style/style"), Form::Skin},
    };
    return forms;
}

// Text a person could have written: no control characters and nothing that failed to decode.
bool Readable(const QString& text)
{
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter ||
            (c.category() == QChar::Other_Control && c != QLatin1Char('\t')))
            return false;
    }
    return true;
}

bool IsWholeNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

// Leading-digits reading finds digits: optional white space and sign, then a digit.
bool HasLeadingDigits(const QString& text)
{
    const QString t = text.trimmed();
    const int at = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? 1 : 0;
    return at < t.size() && t.at(at).isDigit() && t.at(at).unicode() < 128;
}

QString FallbackLanguage(const QStringList& languages)
{
    if (languages.contains(QStringLiteral("English")))
        return QStringLiteral("English");
    return languages.isEmpty() ? QString() : languages.first();
}

// The value to use for a value found in the file, by the key's form: the value itself when it
// parses, otherwise what the key gives when absent (the first skin, the fallback language).
QString UsableValue(Form form, const QString& value, const QStringList& languages)
{
    if (!Readable(value))
        return form == Form::Skin       ? QStringLiteral("1")
               : form == Form::Language ? FallbackLanguage(languages)
                                        : QString();
    switch (form) {
    case Form::Flag:
        // "flase" is the off the switch of user has written into installations' files: read as off.
        return value.isEmpty() || value == QLatin1String("true") || value == QLatin1String("false") ||
                       value == QLatin1String("flase")
                   ? value
                   : QStringLiteral("false");
    case Form::Whole:
        return value.isEmpty() || IsWholeNumber(value) ? value : QStringLiteral("0");
    case Form::Leading:
        return value.isEmpty() || HasLeadingDigits(value) ? value : QStringLiteral("0");
    case Form::Skin:
        return value == QLatin1String("1") || value == QLatin1String("2") ? value : QStringLiteral("1");
    case Form::Language:
        // A name without a language file is no damage: the language module falls back to English
        // and tells the operator so; the name stays for the day its file is installed.
        return languages.isEmpty() || !value.isEmpty() ? value : FallbackLanguage(languages);
    case Form::Text:
        return value;
    }
    return value;
}

// A shown value: at most 24 characters, unprintable ones as "?".
QString Shown(const QString& value)
{
    QString out;
    for (const QChar c : value.left(24))
        out += c.isPrint() && c != QChar::ReplacementCharacter ? c : QLatin1Char('?');
    if (value.size() > 24)
        out += QStringLiteral("...");
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString FreeKeptName(const QString& path)
{
    QString kept = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".damaged") + QString::number(n);
    return kept;
}

// The message box has room for this many names of replaced keys of no group; the log has them all.
constexpr int kShownReplacements = 2;

// The settings as the operator knows them. Each group's keys are written together (by the login,
// the first-run wizard or the system configuration), so in a damaged file one missing while another
// of its group is left was lost; optional keys are written by only some of those and may be missing.
// Keys of no group (the first-run flag, keys of other versions) are not told.
struct SettingGroup {
    const char* name; // language key
    QStringList keys;
    QStringList optional;
};

const char* const kQuestionsGroup = TEXT_KEY("Main.security questions");

const QList<SettingGroup>& SettingGroups()
{
    static const QList<SettingGroup> groups = {
        {TEXT_KEY("Main.login"), {"Login/User", "Login/PW", "Login/RemeberPW", "Login/AutoLogin"}, {}},
        {kQuestionsGroup,
         {"Login/Question1", "Login/Question2", "Login/Question3", "Login/Answer1", "Login/Answer2",
          "Login/Answer3"},
         {}},
        {TEXT_KEY("Main.start-up"),
         {"Basic/Init", "Basic/AutoPower", "Basic/StartRecordPlan", "Basic/RecoverPreview",
          "Basic/ReplayTime"},
         {}},
        {TEXT_KEY("Main.alarm switches"),
         {"Alarm/PopDialog", "Alarm/PopEmap", "Alarm/AcceptAll", "Alarm/EventDialog"},
         {}},
        {TEXT_KEY("Main.alarm sounds"),
         {"Alarm/Alarm_Alarm", "Alarm/Alarm_Motion", "Alarm/Alarm_Shelter", "Alarm/Alarm_Lost",
          "Alarm/Alarm_DiskFul", "Alarm/Alarm_DiskError", "Alarm/Alarm_Disconnect", "Alarm/Alarm_Analyze"},
         {"Alarm/Alarm_SoundDetect", "Alarm/Alarm_Sys"}},
        {TEXT_KEY("Main.device defaults"),
         {"Device/AutoFill", "Device/Port", "Device/UserName", "Device/PassWord"},
         {}},
        {TEXT_KEY("Main.system"),
         {"System/Maxtype", "System/isCheck", "System/CheckDate", "System/CheckTime"},
         {}},
        {TEXT_KEY("Main.storage folders"),
         {"Storage/PicturePath", "Storage/HandleRecordPath", "Storage/RemoteRecordPath",
          "Storage/BackupRecordPath"},
         {}},
        {TEXT_KEY("Main.recording"),
         {"Storage/Picture", "Storage/Record", "Storage/MiniLimitSpace", "Storage/HandlePackInterval",
          "Storage/TimePackInterval", "Storage/isCover"},
         {}},
        {TEXT_KEY("Main.logs"), {"Logs/AlarmLogSaveTime", "Logs/SystemLogSaveTime"}, {}},
        {TEXT_KEY("Main.P2P"),
         {},
         {"P2P/p2p", "pellox/ServerIP", "pellox/ServerPort", "pellox/LoginName", "pellox/LoginPwd",
          "pellox/type", "Basic/Disableornecloud", "Basic/Disablekelvacloud"}},
        {TEXT_KEY("Main.language"), {"System/Language"}, {}},
        {TEXT_KEY("Main.skin"), {"style/style"}, {}},
    };
    return groups;
}

// Sorts the groups of a damaged file's settings by what the repair changed: reset (every key of it
// the file held or was given replaced or given its starting value), partly reset (some of them) and
// kept (none). A group of which the file held nothing and was given nothing is in no list: whether
// unreadable lines held it cannot be known, and the notice says so once for all of them.
void SortGroups(ConfigCheck* check, const QSet<QString>& read)
{
    QSet<QString> changed;
    for (const ConfigReplacement& r : check->replaced)
        changed.insert(r.key);
    for (const SettingGroup& group : SettingGroups()) {
        int presentKeys = 0, changedKeys = 0;
        for (const QString& key : group.keys + group.optional) {
            presentKeys += read.contains(key) || changed.contains(key) ? 1 : 0;
            changedKeys += changed.contains(key) ? 1 : 0;
        }
        if (presentKeys == 0)
            continue;
        if (changedKeys == 0)
            check->keptGroups.append(group.name);
        else if (changedKeys == presentKeys)
            check->resetGroups.append(group.name);
        else
            check->partlyResetGroups.append(group.name);
    }
}

// Whether the repaired values lack a security question or answer (the password reset needs all six).
bool QuestionsIncomplete(const ConfigCheck& check)
{
    QHash<QString, QString> values;
    for (const auto& kv : check.values)
        values.insert(kv.first, kv.second);
    for (int i = 1; i <= 3; ++i) {
        if (values.value(QStringLiteral("Login/Question%1").arg(i)).isEmpty() ||
            values.value(QStringLiteral("Login/Answer%1").arg(i)).isEmpty())
            return true;
    }
    return false;
}

// The keys the first run writes that a damaged file lacks or lost, given their starting values: the
// storage folders under the data folder where they are missing or empty (the program has no storage
// without them, and no setting leaves them empty), the alarm sounds of the file's language where they
// are missing or were unreadable (an empty sound the operator chose stays). Returns the keys set.
QSet<QString> GiveFirstRunValues(ConfigCheck* check, const QString& dataPath)
{
    QHash<QString, int> at;
    for (int i = 0; i < check->values.size(); ++i)
        at.insert(check->values[i].first, i);
    QSet<QString> replaced;
    for (const ConfigReplacement& r : check->replaced)
        replaced.insert(r.key);
    QSet<QString> started;
    const auto give = [&](const QString& key, const QString& value, bool emptyIsLost) {
        const int i = at.value(key, -1);
        if (i >= 0 && (!check->values[i].second.isEmpty() || !(emptyIsLost || replaced.contains(key))))
            return;
        started.insert(key);
        if (i < 0) {
            check->values.append({key, value});
            check->replaced.append({key, QString(), value});
            return;
        }
        check->values[i].second = value;
        for (ConfigReplacement& r : check->replaced) {
            if (r.key == key)
                r.used = value;
        }
        if (!replaced.contains(key))
            check->replaced.append({key, QString(), value});
    };
    for (const auto& folder : FirstRunStorageFolders(dataPath))
        give(folder.first, folder.second, true);
    const int language = at.value(QStringLiteral("System/Language"), -1);
    for (const auto& sound : FirstRunAlarmSounds(language >= 0 ? check->values[language].second : QString()))
        give(sound.first, sound.second, false);
    return started;
}

// The groups' names, those partly reset marked so, in the order of the groups.
QString GroupNames(const QList<const char*>& names, const QList<const char*>& partly)
{
    QStringList texts;
    for (const SettingGroup& group : SettingGroups()) {
        if (names.contains(group.name))
            texts << Translate(group.name);
        else if (partly.contains(group.name))
            texts << Translate("Main.%1 (in part)").arg(Translate(group.name));
    }
    return texts.join(QStringLiteral(", "));
}

// The values of a file: every key written in one save (SafeWriteIni); false with the reason.
bool WriteValues(const QString& path, const QList<QPair<QString, QString>>& values, QString* error)
{
    return SafeWriteIni(
        path,
        [&](QSettings& s) {
            for (const auto& kv : values)
                s.setValue(kv.first, kv.second);
        },
        error);
}

// A lost Config.ini is a damaged file of which nothing was readable: the skin and the language an
// installation starts with (the language of a language file found, English first) and the first
// run's storage folders and alarm sounds, through the same steps as the repair. Login/First is not
// written: users exist, and the login dialog comes next. was says what stood at path ("missing",
// "empty", "without a readable setting") for the log; an empty file there is written over.
ConfigRepair RebuildLostFile(const QString& path, const QStringList& languages, const char* was)
{
    ConfigRepair repair;
    ConfigCheck& check = repair.check;
    for (const auto& setting : InstallSettings()) {
        const bool language = setting.first == QLatin1String("System/Language");
        const QString fallback = FallbackLanguage(languages);
        check.values.append({setting.first, language && !fallback.isEmpty() ? fallback : setting.second});
    }
    GiveFirstRunValues(&check, QDir::cleanPath(QFileInfo(path).absolutePath()));
    check.replaced.clear();
    QString error;
    repair.written = WriteValues(path, check.values, &error);
    if (repair.written)
        qWarning(
            "Config.ini was %s and is rebuilt: the skin, the language, the storage folders and the alarm "
            "sounds at their starting values; the security questions are gone",
            was);
    else
        qWarning("Config.ini is %s and cannot be written (%s); every setting reads as empty", was,
                 qPrintable(error));
    return repair;
}

// Gives a damaged or lacking file what the windows and the storage need: the skin and the language
// where the file holds none, the first run's storage folders and alarm sounds where it lacks them
// (GiveFirstRunValues); then sorts the groups for the notice. read: the keys the file held.
void GiveWhatTheProgramNeeds(ConfigCheck* check, const QSet<QString>& read, const QString& path,
                             const QStringList& languages)
{
    if (!read.contains(QStringLiteral("style/style"))) {
        check->replaced.append({QStringLiteral("style/style"), QString(), QStringLiteral("1")});
        check->values.append({QStringLiteral("style/style"), QStringLiteral("1")});
    }
    const QString fallback = FallbackLanguage(languages);
    if (!read.contains(QStringLiteral("System/Language")) && !fallback.isEmpty()) {
        check->replaced.append({QStringLiteral("System/Language"), QString(), fallback});
        check->values.append({QStringLiteral("System/Language"), fallback});
    }
    const QSet<QString> started = GiveFirstRunValues(check, QDir::cleanPath(QFileInfo(path).absolutePath()));
    check->startedKeys = QStringList(started.begin(), started.end());
    SortGroups(check, read);
}

// Whether a readable file lacks what the program cannot work without: its language (the windows
// would show their text keys) or a storage folder (nothing would record, snapshot or download).
bool LacksWhatTheProgramNeeds(const ConfigCheck& check)
{
    QHash<QString, QString> values;
    for (const auto& kv : check.values)
        values.insert(kv.first, kv.second);
    if (!values.contains(QStringLiteral("System/Language")))
        return true;
    for (const auto& folder : FirstRunStorageFolders(QString()))
        if (values.value(folder.first).isEmpty())
            return true;
    return false;
}

} // namespace

ConfigCheck CheckConfigFile(const QString& path, const QStringList& languages)
{
    ConfigCheck check;
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return check;
    // Lines that are no text (binary garbage) are left out before the INI reader sees the file: it
    // would take them for keys, or give up on the lines after them. So are serialised values, which
    // the reader would decode trusting their lengths.
    const QByteArray bytes = file.read(kMaxConfigBytes);
    check.empty = bytes.trimmed().isEmpty();
    QByteArray readable;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (Readable(QString::fromUtf8(line)) && !HoldsSerialisedVariant(line))
            readable += line + '\n';
        else
            ++check.unreadableLines;
    }
    QTemporaryFile cleaned;
    QString readPath = path;
    if (check.unreadableLines > 0) {
        if (!cleaned.open() || cleaned.write(readable) != readable.size() || !cleaned.flush())
            return check;
        readPath = cleaned.fileName();
    }
    const QSettings settings(readPath, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    QSet<QString> read;
    for (const QString& key : keys) {
        if (key.isEmpty() || !Readable(key))
            continue;
        read.insert(key);
        const Form form = KeyForms().value(key, Form::Text);
        const QString value = SettingText(settings, key);
        const QString used = UsableValue(form, value, languages);
        if (used != value)
            check.replaced.append({key, value, used});
        check.values.append({key, used});
    }
    check.heldNoSetting = read.isEmpty();
    // Binary garbage may have taken the skin's and the language's lines with it: the windows still
    // need a skin and texts.
    if (check.Damaged())
        GiveWhatTheProgramNeeds(&check, read, path, languages);
    return check;
}

LostConfig SetAsideLostConfigFile(const QString& path, QString* keptPath)
{
    if (keptPath)
        keptPath->clear();
    struct stat judged {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &judged) != 0 ||
        !S_ISREG(judged.st_mode) || judged.st_uid != ::geteuid())
        return LostConfig::No;
    const ConfigCheck check = CheckConfigFile(path, {});
    if (!check.heldNoSetting)
        return LostConfig::No;
    if (check.empty)
        return LostConfig::Empty; // nothing to keep: the new file is written over it
    const QString kept = FreeKeptName(path);
    if (!QFile::rename(path, kept)) {
        qWarning("Config.ini holds no readable setting but cannot be kept as %s; it is read as it is",
                 qPrintable(kept));
        return LostConfig::No;
    }
    // What was moved is the file judged; anything put at the name meanwhile goes back.
    struct stat moved {};
    if (::lstat(QFile::encodeName(kept).constData(), &moved) != 0 || moved.st_dev != judged.st_dev ||
        moved.st_ino != judged.st_ino) {
        qWarning("Config.ini changed while it was judged; it is read as it is");
        QFile::rename(kept, path);
        return LostConfig::No;
    }
    if (keptPath)
        *keptPath = kept;
    return LostConfig::Unreadable;
}

ConfigRepair RepairConfigFile(const QString& path, const QStringList& languages, MissingConfig missing)
{
    ConfigRepair repair;
    const QFileInfo info(path);
    if (missing == MissingConfig::Rebuild && !path.isEmpty() && !info.isSymLink() &&
        info.absoluteDir().exists()) {
        if (!info.exists()) {
            repair = RebuildLostFile(path, languages, "missing");
            repair.missing = true;
            return repair;
        }
        // A file that holds no setting was lost as surely as a missing one.
        QString kept;
        const LostConfig lost = SetAsideLostConfigFile(path, &kept);
        if (lost != LostConfig::No) {
            repair = RebuildLostFile(path, languages,
                                     lost == LostConfig::Empty ? "empty" : "without a readable setting");
            repair.lost = lost;
            repair.keptPath = kept;
            if (!repair.written && !kept.isEmpty() && QFile::rename(kept, path))
                repair.keptPath.clear();
            return repair;
        }
    }
    repair.check = CheckConfigFile(path, languages);
    // Where users exist no first run comes to write what a readable file lacks (a file that lost all
    // but a login's keys): it is given that as a damaged file is, and the operator is told.
    if (missing == MissingConfig::Rebuild && !repair.check.Damaged() &&
        LacksWhatTheProgramNeeds(repair.check)) {
        QSet<QString> read;
        for (const auto& kv : repair.check.values)
            read.insert(kv.first);
        repair.check.lacking = true;
        GiveWhatTheProgramNeeds(&repair.check, read, path, languages);
    }
    if (!repair.check.Damaged())
        return repair;
    const QString kept = FreeKeptName(path);
    if (!QFile::rename(path, kept)) {
        qWarning("Config.ini is damaged but cannot be kept as %s; it is read as it is", qPrintable(kept));
        return repair;
    }
    repair.keptPath = kept;
    QString error;
    repair.written = WriteValues(path, repair.check.values, &error);
    if (!repair.written) {
        qWarning("Config.ini is damaged and cannot be written anew (%s); it is read as it is",
                 qPrintable(error));
        QFile::remove(path);
        QFile::rename(kept, path);
        repair.keptPath.clear();
    }
    for (const ConfigReplacement& r : repair.check.replaced)
        qWarning("Config.ini: %s held %s, replaced by %s", qPrintable(r.key), qPrintable(Shown(r.found)),
                 qPrintable(Shown(r.used)));
    if (repair.check.unreadableLines > 0)
        qWarning("Config.ini: %d unreadable lines dropped", repair.check.unreadableLines);
    return repair;
}

ConfigRepair StartLanguageAndSettings(const QString& programDir, MissingConfig missing)
{
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(programDir);
    QStringList names;
    for (const LanguageEntry& entry : language->GetLanguages())
        names << entry.name;
    const QString config = programDir + QStringLiteral("/../Organization/Config.ini");
    ConfigRepair repair = RepairConfigFile(QFileInfo(config).absoluteFilePath(), names, missing);
    language->SelectLanguage(config);
    language->InstallQtTranslations();
    return repair;
}

QString ConfigRepairText(const ConfigRepair& repair)
{
    // The security questions have no starting value: without them the password reset cannot be
    // offered, and the login dialog does not offer it.
    const QString questionsGone =
        QLatin1Char('\n') +
        Translate("Main.The security questions are gone: %1 is not offered.")
            .arg(QLatin1Char('"') + Translate("Login.Forget Password") + QLatin1Char('"'));
    if (repair.missing || repair.lost != LostConfig::No) {
        if (!repair.written)
            return QString();
        QString text;
        if (repair.missing)
            text = Translate("Main.The settings file was missing and is rebuilt: every setting is at its "
                             "default.");
        else if (repair.lost == LostConfig::Empty)
            text = Translate("Main.The settings file was empty and is rebuilt: every setting is at its "
                             "default.");
        else
            text = Translate("Main.The settings file held no readable setting and is rebuilt: every setting "
                             "is at its default. The old one is kept as %1.")
                       .arg(QFileInfo(repair.keptPath).fileName());
        return text + questionsGone;
    }
    if (!repair.check.Damaged())
        return QString();
    const ConfigCheck& check = repair.check;
    QString text;
    if (repair.keptPath.isEmpty())
        text = Translate("Main.The settings file is damaged. Its damaged values read as empty.");
    else if (check.lacking)
        text = Translate("Main.The settings file lacked settings the program needs and is rebuilt. The old "
                         "one is kept as %1.")
                   .arg(QFileInfo(repair.keptPath).fileName());
    else
        text = Translate("Main.The settings file was damaged and is rebuilt. The old one is kept as %1.")
                   .arg(QFileInfo(repair.keptPath).fileName());
    if (!check.resetGroups.isEmpty() || !check.partlyResetGroups.isEmpty()) {
        text += QLatin1Char('\n') + Translate("Main.Back at their defaults: %1.")
                                        .arg(GroupNames(check.resetGroups, check.partlyResetGroups));
    } else {
        // Only values of no group were replaced (the first-run flag, keys of other versions): the
        // first of those keys.
        QStringList keys;
        for (const ConfigReplacement& r : check.replaced) {
            if (!check.startedKeys.contains(r.key))
                keys << r.key;
        }
        if (keys.size() > kShownReplacements)
            keys = keys.mid(0, kShownReplacements) << QStringLiteral("...");
        if (!keys.isEmpty())
            text += QLatin1Char('\n') + Translate("Main.Replaced: %1").arg(keys.join(QStringLiteral(", ")));
    }
    // What the dropped lines held cannot be known: said once, for all of them.
    if (check.unreadableLines > 0)
        text +=
            QLatin1Char('\n') +
            Translate("Main.Unreadable lines were dropped: any setting they held is back at its default.");
    bool questionReplaced = false;
    for (const ConfigReplacement& r : check.replaced)
        questionReplaced = questionReplaced || r.key.startsWith(QLatin1String("Login/Question")) ||
                           r.key.startsWith(QLatin1String("Login/Answer"));
    if ((check.unreadableLines > 0 || questionReplaced || check.lacking) && QuestionsIncomplete(check))
        text += questionsGone;
    return text;
}
