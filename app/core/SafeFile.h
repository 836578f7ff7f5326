#pragma once
// The one way the program writes its XML, INI and exported files, over SafeReplaceFile (SafeReplace.h):
// a temporary file beside the target, flushed and renamed over it, so a failed write leaves the old
// file whole; a final link followed; every file readable and writable by its owner only (0600): the
// stores hold device passwords and the users' rights, a device list export the devices' passwords. A
// file that exists but cannot be read is never replaced by a fresh one. Every function reports failure
// with false and, when asked, an error text that names the file and the system's reason (for instance
// "No space left on device"). Any thread.
//
// A store that keeps its records in memory writes with WriteFailure::Keep: when the write fails, what
// the file should hold is kept in memory and written again later (UnwrittenFiles), and the store's
// loads read it; an exported file is written with WriteFailure::Export and only reported.
#include <QByteArray>
#include <QString>
#include <functional>

#include "SafeReplace.h"

class QSettings;
namespace tinyxml2 {
class XMLDocument;
}

enum class WriteFailure {
    Report,       // nothing is kept: the caller reports the failure
    Keep,         // kept and written again every UnwrittenFiles::kRetryIntervalMs
    KeepForOwner, // kept; its owner writes it again on its own schedule (data.xml's saver)
    Export,       // a file the user aimed at (an export, a backup), written with SafeWriteFile: the
                  // one check of such a write, so the caller passes the chosen path and reports the
                  // result. Nothing is kept, and the write is refused (the reason in the language in use,
                  // as IsProtectedTarget and IsInProgramFolder give it) when where the name leads
                  // (WriteTargetPath) is a file of the program's folders or no regular file, or the
                  // folder it opens is, or lies in, one of the program's folders or cannot be judged; a
                  // link put at the name after it was followed is replaced, never followed
};

// Writes bytes to path through a temporary file and a rename.
bool SafeWriteFile(const QString& path, const QByteArray& data, QString* error = nullptr,
                   WriteFailure onFailure = WriteFailure::Report);

// Prints the document (with its declaration as it stands) and writes it like SafeWriteFile.
bool SafeWriteXml(const QString& path, const tinyxml2::XMLDocument& doc, QString* error = nullptr,
                  WriteFailure onFailure = WriteFailure::Report);

// Changes keys of a Qt INI file (UTF-8) and keeps the others: edit() sets or removes keys on a
// settings object over a copy of the file in the temporary folder (the kept content, when an earlier
// write of the file failed and was kept), then the file is written like SafeWriteFile. Writes of one
// file in this process are serialised from the read to the write. Refused, with nothing written, when
// the file exists but cannot be read or parsed, and for WriteFailure::Export (an export holds only what
// it sets: NewIniContent). The copy lies in a folder of its own, ".zorvik-ini-edit-<process id>-" and
// six letters or digits, removed when the edit ends; such folders that killed saves of this user left
// there are removed at the first edit of a process, once their process has ended.
bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error = nullptr,
                  WriteFailure onFailure = WriteFailure::Report);

// The content of a new Qt INI file (UTF-8) that holds only what fill sets, for a file that is
// written whole, not edited (a configuration backup): nothing of an existing file at path is read;
// path only names the file in the error text. Write it with SafeWriteFile.
bool NewIniContent(const QString& path, const std::function<void(QSettings&)>& fill, QByteArray* content,
                   QString* error = nullptr);

// The system's reason in an error text of the functions above (the text after the file's path).
QString WriteFailureReason(const QString& path, const QString& error);
