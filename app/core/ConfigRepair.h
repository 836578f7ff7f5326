#pragma once
// Start-up check of Config.ini. A damaged file (binary garbage, values of the wrong form) must not
// leave the program without skin, texts or window controls: every value that does not parse takes
// the value its key has when absent (off, 0, empty text), an unknown skin becomes the first skin
// (1, "ResourcesBlank"), an empty or unreadable language becomes English (or the first language),
// and lines that are no readable key and value are dropped. The damaged file is kept beside the new
// one, and the caller tells the user once which values were replaced. A language named without a
// language file is not damage: CInitLanguage::SelectLanguage uses English and says so.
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
    // Of a damaged file, the groups of settings as the operator knows them (their language keys, in
    // a fixed order: the login, the security questions, ... the skin): reset, a group with none of
    // its keys left or every one replaced, which now reads its defaults; partly reset, some of its
    // values replaced or lost (a key missing that is written with one left) and some kept; kept,
    // the others.
    QList<const char*> resetGroups;
    QList<const char*> partlyResetGroups;
    QList<const char*> keptGroups;
    bool Damaged() const { return !replaced.isEmpty() || unreadableLines > 0; }
};

// Checks the settings file at path. languages are the names of the language files found (an empty
// list leaves System/Language unchecked). A missing file is not damaged.
ConfigCheck CheckConfigFile(const QString& path, const QStringList& languages);

struct ConfigRepair {
    ConfigCheck check;
    QString keptPath;     // where the damaged file was kept; empty when nothing was repaired
    bool written = false; // the repaired Config.ini was written
};

// When the file at path is damaged: renames it to path + ".damaged" (or ".damaged2", ... when that
// name is taken), writes the repaired values to path and logs what it replaced. When the new file
// cannot be written the damaged one is put back (the program then reads it with the same rules).
ConfigRepair RepairConfigFile(const QString& path, const QStringList& languages);

// Start-up's first steps on the settings: lists the language files of the program folder
// (CInitLanguage::Init), repairs the data folder's Config.ini (RepairConfigFile) and selects the
// language it names (CInitLanguage::SelectLanguage) with Qt's own texts in that language
// (CInitLanguage::InstallQtTranslations).
ConfigRepair StartLanguageAndSettings(const QString& programDir);

// One text for the user: the file was damaged, where it was kept, and which groups of settings are
// back at their defaults: every group, the groups reset, or every group but those kept, whichever
// list is shorter, the groups partly reset named in either list as such (the message box does not
// grow; the log has every key with its values). Empty when nothing was repaired.
QString ConfigRepairText(const ConfigRepair& repair);
