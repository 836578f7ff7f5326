#pragma once
// Why a store operation failed, for the page that tells the operator, and the saves that keep
// nothing when they fail: a first-run file, and the stores that keep nothing in memory of their own
// (userinfo.xml, roleinfo.xml, viewinfo.xml load, change and write the file in one call, so a change
// that cannot be written is refused, with its reason, rather than kept). Any thread; the reason is the
// calling thread's own.
#include <QString>

class XmlStoreFile;
namespace tinyxml2 {
class XMLDocument;
}

// Why the last store load or write on this thread failed: the system's reason ("No space left on
// device") or what was wrong with the file. A page reads it right after a store answered
// kStoreFileError.
QString LastStoreError();
// Sets it (the stores' loads and writes).
void NoteStoreError(const QString& reason);
// A page's text for a store operation that failed with kStoreFileError, and on a line of its own
// LastStoreError.
QString WithStoreReason(const QString& text);
// The last gate of a store change asked for by a user (UserRights::MayChange with the menu right of
// the page that owns the store, and action for the log line): false when refused, and then
// LastStoreError reads the refusal, so a page that shows the store's reason shows it.
bool MayChangeStore(int right, const char* action);

// As SaveXmlDocument and XmlStoreFile::Save, but a failed write is only reported: nothing is kept.
int SaveXmlDocumentWithoutKeeping(const QString& path, const tinyxml2::XMLDocument& doc);
int SaveWithoutKeeping(const XmlStoreFile& file, const QString& path, const tinyxml2::XMLDocument& doc);
