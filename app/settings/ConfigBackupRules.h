#pragma once
// The configuration backup file, without widgets: an INI file (UTF-8) holding the marker
// "Zorvik/ConfigType" = "SystemConfig" and the keys of the save (SystemConfigRules::ConfigEntries) with
// their value forms. WriteBackup writes what the dialog's controls show; ReadBackup works out what the
// controls show after a restore, from the controls before it and the file, or refuses the file with a
// reason and changes nothing.
//
// A backup file comes from anywhere: ReadBackup refuses one that cannot be read, is larger than a
// backup can be, does not parse, lacks the exact marker, or holds a text value that is too long or has
// control characters. Only a whole backup is restored: every key that WriteBackup writes must be there
// in the form it writes (flags "true" or "false", decimal numbers within the controls' choices, a
// check time, absolute paths that never go up a folder with "..", the storage folders not empty; a
// sound may also name a file of the tree's sound folder relative to the program folder, as Config.ini
// stores it and WriteBackup writes it: "../sound/en/motion detect.wav");
// otherwise the file is refused with the first key that is missing or not valid, and nothing changes.
//
// Any thread; the functions keep no state.
#include <QString>
#include <QStringList>

#include "SystemConfigRules.h"

namespace ConfigBackup {

extern const char* const kMarkerKey;   // "Zorvik/ConfigType"
extern const char* const kMarkerValue; // "SystemConfig", compared with its letter case
// A backup of every key is a few kilobytes; anything near this is no backup.
constexpr qint64 kMaxFileBytes = 1 << 20;
// Paths, port, user name and password: longer texts are refused rather than cut.
constexpr int kMaxTextChars = 4096;

// What a backup file holds, built new: the marker and then every key of the save, nothing else (a
// backup written over an existing file, a copy of Config.ini say, carries none of its other keys).
// path only names the file in the error text.
bool BackupContent(const QString& path, const SystemConfigValues& values, QByteArray* content,
                   QString* error = nullptr);

// Writes BackupContent to the file at path, replacing it whole; through a temporary file and a
// rename, so a failed write leaves an existing file whole. False with the file and the system's
// reason in *error.
bool WriteBackup(const QString& path, const SystemConfigValues& values, QString* error = nullptr);

struct RestoreResult {
    bool ok = false;
    // On failure: the language key of the reason ("Main. ..."), and what it concerns (the file and
    // what the system said, or the key that is missing or not valid).
    const char* reasonKey = nullptr;
    QString detail;
    SystemConfigValues values; // on success: what the controls show after the restore
};

// current: what the controls show now; languages: the display names the language list offers.
// A language that no entry carries leaves the selection as it is; sound entry 9 has no key and stays;
// the spin boxes' numbers are held within their ranges; the replay time takes the entry its minutes
// reach.
RestoreResult ReadBackup(const QString& path, const SystemConfigValues& current,
                         const QStringList& languages);

} // namespace ConfigBackup
