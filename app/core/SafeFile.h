#pragma once
// The one way the program writes its XML, INI and exported files: the new content goes to a
// temporary file beside the target, which is flushed and renamed over it, so a failed write leaves
// the old file whole. A file that exists but cannot be read is never replaced by a fresh one.
// Every function reports failure with false and, when asked, an error text that names the file and
// the system's reason (for instance "No space left on device"). A save first removes the temporary
// files that killed saves of the same file left beside it (the target's name, a dot and six letters
// or digits), unless another save of that file runs in this process at the time; other files are
// never touched. Any thread.
#include <QByteArray>
#include <QString>
#include <functional>

class QSettings;
namespace tinyxml2 {
class XMLDocument;
}

// Writes bytes to path through a temporary file and a rename.
bool SafeWriteFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Prints the document (with its declaration as it stands) and writes it like SafeWriteFile.
bool SafeWriteXml(const QString& path, const tinyxml2::XMLDocument& doc, QString* error = nullptr);

// Changes keys of a Qt INI file (UTF-8) and keeps the others: edit() sets or removes keys on the
// settings object, then the file is written through a temporary file and a rename. Refused, with
// nothing written, when the file exists but cannot be read or parsed.
bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error = nullptr);
