#pragma once
// The one way the program writes its XML, INI and exported files: the new content goes to a
// temporary file beside the target, which is flushed and renamed over it, so a failed write leaves
// the old file whole. A file that exists but cannot be read is never replaced by a fresh one.
// Every function reports failure with false and, when asked, an error text that names the file and
// the system's reason (for instance "No space left on device"). The temporary file is made new in the
// target's folder (never through a link) under a name no operator gives a file: a dot, the target's
// name, ".zorvik-save-" and six letters or digits. A save first removes such files that killed saves of
// the same file left beside it (plain files of this user), unless another save of that file runs in
// this process at the time; other files, the operator's copies among them ("Config.ini.backup"), are
// never touched. Any thread.
//
// Every file written so is readable and writable by its owner only (0600): the stores hold device
// passwords and the users' rights, a device list export the devices' passwords.
//
// A store that keeps its records in memory writes with WriteFailure::Keep: when the write fails, what
// the file should hold is kept in memory and written again later (UnwrittenFiles), and the store's
// loads read it; an exported file is written with WriteFailure::Report and only reported.
#include <QByteArray>
#include <QString>
#include <functional>

class QSettings;
namespace tinyxml2 {
class XMLDocument;
}

enum class WriteFailure {
    Report,       // nothing is kept: the caller reports the failure
    Keep,         // kept and written again every UnwrittenFiles::kRetryIntervalMs
    KeepForOwner, // kept; its owner writes it again on its own schedule (data.xml's saver)
    Export,       // a file the user aimed at (an export, a backup): nothing is kept, and the write is
                  // refused (the reason in the language in use, as IsProtectedTarget gives it) when the
                  // folder it opens is, or lies in, one of the program's folders (IsInProgramFolder) or
                  // the name holds no regular file; a link at the name is replaced, never followed, so
                  // the caller passes the path it judged (WriteTargetPath) and the file lands there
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
// the file exists but cannot be read or parsed.
bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error = nullptr,
                  WriteFailure onFailure = WriteFailure::Report);

// The content of a new Qt INI file (UTF-8) that holds only what fill sets, for a file that is
// written whole, not edited (a configuration backup): nothing of an existing file at path is read;
// path only names the file in the error text. Write it with SafeWriteFile.
bool NewIniContent(const QString& path, const std::function<void(QSettings&)>& fill, QByteArray* content,
                   QString* error = nullptr);

// The system's reason in an error text of the functions above (the text after the file's path).
QString WriteFailureReason(const QString& path, const QString& error);

// Tests only: asked before every file write of the functions above with the target's path; a non-zero
// answer fails that write with the answer as the system's error number (ENOSPC: a full disk) and
// nothing of it is written. An empty function removes the hook.
void SetWriteFaultForTests(std::function<int(const QString& path)> fault);
