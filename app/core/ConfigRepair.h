#pragma once
// Start-up check of Config.ini. A damaged file (binary garbage, values of the wrong form) must not
// leave the program without skin, texts or window controls: every value that does not parse takes
// the value its key has when absent (off, 0, empty text), an unknown skin becomes the first skin
// (1, "ResourcesBlank"), an empty or unreadable language becomes English (or the first language),
// and lines that are no readable key and value are dropped. The keys the first run writes that the
// damaged file lacks or lost take their starting values (InstallDefaults.h): the storage folders
// under the data folder (the folder of the file) and the alarm sounds of the file's language. The
// damaged file is kept beside the new one, and the caller tells the user once which values were
// replaced. A language named without a language file is not damage: CInitLanguage::SelectLanguage
// uses English and says so. A lost file, where users exist, is rebuilt the same way as a damaged file
// of which nothing was readable, and told once too.
//
// Plain functions; main calls RepairConfigFile once on the GUI thread, after the language files
// were listed and before anything reads Config.ini.
#include <QList>
#include <QString>
#include <QStringList>

struct ConfigReplacement {
    QString key;   // group/key
    QString found; // the value as the file held it
    QString used;  // the value written in its place
};

struct ConfigCheck {
    QList<ConfigReplacement> replaced;
    int unreadableLines = 0;               // lines that are no text (binary garbage), dropped
    QList<QPair<QString, QString>> values; // every readable key with the value to keep
    // Of a damaged file, the groups of settings the file held, as the operator knows them (their
    // language keys, in a fixed order: the login, the security questions, ... the skin): reset,
    // every key of it the file held replaced; partly reset, some of its values replaced or lost and
    // some kept; kept, the others. A key is lost when it is missing while others of its group are
    // left and unreadable lines may have held it, or when it took its starting value. A group of
    // which the file holds nothing is reset only where unreadable lines may have held it; otherwise
    // the file never held it, and it is in no list.
    QList<const char*> resetGroups;
    QList<const char*> partlyResetGroups;
    QList<const char*> keptGroups;
    QStringList startedKeys; // keys the file lacked or lost that took their starting values
    bool Damaged() const { return !replaced.isEmpty() || unreadableLines > 0; }
};

// Checks the settings file at path. languages are the names of the language files found (an empty
// list leaves System/Language unchecked). A missing file is not damaged.
ConfigCheck CheckConfigFile(const QString& path, const QStringList& languages);

struct ConfigRepair {
    ConfigCheck check;
    bool missing = false; // there was no file, and one with the starting values was written
    QString keptPath;     // where the damaged file was kept; empty when nothing was repaired
    bool written = false; // the repaired Config.ini was written
};

// What a missing file is: left missing (a first run writes it), or rebuilt (users exist, the file was
// lost or removed to reset the settings).
enum class MissingConfig { Leave, Rebuild };

// When the file at path is damaged: renames it to path + ".damaged" (or ".damaged2", ... when that
// name is taken), writes the repaired values to path and logs what it replaced. When the new file
// cannot be written the damaged one is put back (the program then reads it with the same rules).
// With MissingConfig::Rebuild, a path where nothing is (no file, no link) in an existing folder gets
// a file with the starting values of a damaged file of which nothing was readable: the dark skin,
// the language (English where its file was found), the storage folders and the alarm sounds; no
// security questions and no Login/First.
ConfigRepair RepairConfigFile(const QString& path, const QStringList& languages,
                              MissingConfig missing = MissingConfig::Leave);

// Start-up's first steps on the settings: lists the language files of the program folder
// (CInitLanguage::Init), repairs (or, with MissingConfig::Rebuild, rebuilds) the data folder's
// Config.ini (RepairConfigFile) and selects the language it names (CInitLanguage::SelectLanguage)
// with Qt's own texts in that language (CInitLanguage::InstallQtTranslations).
ConfigRepair StartLanguageAndSettings(const QString& programDir,
                                      MissingConfig missing = MissingConfig::Leave);

// One text for the user: the file was damaged, where it was kept, and which groups of settings are
// back at their defaults: every group, the groups reset, or every group except those kept, whichever
// list is shorter, the groups partly reset named in either list as such (the message box does not
// grow; the log has every key with its values). A rebuilt missing file: every setting is at its
// default. Either way, when the security questions were lost, that they are gone and "Forgot
// Password" is not offered. Empty when nothing was repaired or rebuilt.
QString ConfigRepairText(const ConfigRepair& repair);
