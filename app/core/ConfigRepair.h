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
// of which nothing was readable, and told once too: a missing file, and a file that holds no readable
// setting (empty after a write never flushed or a full disk, or only unreadable lines), which would
// otherwise leave the program without its language (the windows would show their text keys), its
// storage folders and its skin, and read as sound once a login had written its keys.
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
    bool empty = false;                    // the file holds nothing but blanks
    bool heldNoSetting = false;            // a file was read and no line of it is a readable key
    QList<QPair<QString, QString>> values; // every readable key with the value to keep
    // Of a damaged file, the groups of settings as the operator knows them (their language keys, in a
    // fixed order: the login, the security questions, ... the skin) by what the repair changed: reset,
    // every key of it the file held or was given replaced or given its starting value; partly reset,
    // some of them; kept, none. A group of which the file holds nothing and was given nothing is in
    // no list: what unreadable lines held cannot be known (the notice says they were dropped).
    QList<const char*> resetGroups;
    QList<const char*> partlyResetGroups;
    QList<const char*> keptGroups;
    QStringList startedKeys; // keys the file lacked or lost that took their starting values
    // A readable file that lacked what the program cannot work without (its language, a storage
    // folder) and was given it: repaired and told as a damaged file is.
    bool lacking = false;
    bool Damaged() const { return !replaced.isEmpty() || unreadableLines > 0; }
};

// Checks the settings file at path. languages are the names of the language files found (an empty
// list leaves System/Language unchecked). A missing file is not damaged.
ConfigCheck CheckConfigFile(const QString& path, const QStringList& languages);

// A Config.ini that holds no readable setting, as SetAsideLostConfigFile found it.
enum class LostConfig {
    No,         // no such file: missing, a link, not a regular file, or it holds a setting
    Empty,      // nothing but blanks (a write never flushed, a full disk): written over
    Unreadable, // only unreadable lines: kept aside as a damaged file is
};

// A regular file of this user (no link followed) at path that holds no readable setting is a lost
// Config.ini:
// one holding more than blanks is renamed to path + ".damaged" (or ".damaged2", ...) and keptPath
// names it; an empty one is left for the new file to be written over. Returns what it found, No
// (nothing done) also when the lost file cannot be kept aside. GUI thread, at start-up.
LostConfig SetAsideLostConfigFile(const QString& path, QString* keptPath);

struct ConfigRepair {
    ConfigCheck check;
    bool missing = false;             // there was no file, and one with the starting values was written
    LostConfig lost = LostConfig::No; // the file held no setting, and is rebuilt as a missing one
    QString keptPath;                 // where the damaged file was kept; empty when nothing was repaired
    bool written = false;             // the repaired Config.ini was written
};

// What a missing or lost file is: left (a first run writes it: WriteInstallDefaults, which also
// takes a lost file's place), or rebuilt (users exist, the file was lost or removed to reset the
// settings).
enum class MissingConfig { Leave, Rebuild };

// When the file at path is damaged: renames it to path + ".damaged" (or ".damaged2", ... when that
// name is taken), writes the repaired values to path and logs what it replaced. When the new file
// cannot be written the damaged one is put back (the program then reads it with the same rules).
// With MissingConfig::Rebuild (users exist: no first run will write them), a readable file that lacks
// its language or a storage folder (a file that lost all but a login's keys) is repaired as a damaged
// one: kept aside, written anew with what it held and what it lacked (ConfigCheck::lacking).
// With MissingConfig::Rebuild, a path where nothing is (no file, no link) in an existing folder, or
// a lost file there (SetAsideLostConfigFile), gets a file with the starting values of a damaged file
// of which nothing was readable: the dark skin, the language (English where its file was found), the
// storage folders and the alarm sounds; no security questions and no Login/First. Where the new file
// cannot be written, a lost file kept aside is put back.
ConfigRepair RepairConfigFile(const QString& path, const QStringList& languages,
                              MissingConfig missing = MissingConfig::Leave);

// Start-up's first steps on the settings: lists the language files of the program folder
// (CInitLanguage::Init), repairs (or, with MissingConfig::Rebuild, rebuilds) the data folder's
// Config.ini (RepairConfigFile) and selects the language it names (CInitLanguage::SelectLanguage)
// with Qt's own texts in that language (CInitLanguage::InstallQtTranslations).
ConfigRepair StartLanguageAndSettings(const QString& programDir,
                                      MissingConfig missing = MissingConfig::Leave);

// One text for the user: the file was damaged (or lacked settings the program needs), where it was
// kept, the groups of settings back at their defaults, whole or in part (the log has every key with
// its values), and, where unreadable lines were dropped, that any setting they held is at its default
// too. A rebuilt lost file: it was missing, empty, or held no readable setting (and where it is kept),
// every setting at its default. When the security questions are lost (a lost file; a damaged one
// whose lines were dropped or whose question values were replaced, or one that lacked settings, left
// without all six), that they are gone and "Forgot Password" is not offered. Empty when nothing was
// repaired or rebuilt.
QString ConfigRepairText(const ConfigRepair& repair);
