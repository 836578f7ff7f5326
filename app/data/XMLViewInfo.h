#pragma once
// The saved views of the live view, kept as viewinfo.xml at the context's strViewInfoPath: named
// view groups (Groud) and views (monitor) with one Wnd per saved window. One counter, MaxID, gives
// ids to groups and views alike and only grows.
//
// Free operations with no state in memory: each loads the file, works on it and writes it back
// whole (through a temporary file and a rename) when it changed something. A missing file is
// started fresh; a file that exists but cannot be read, or has another root, is never replaced and
// the operation fails. Results: 0 done, -1 no such group or view, -101 no path, -102 the file
// cannot be read or written, -103 refused, -201 wrong root, -202 MaxID, ViewGroud or View is missing
// or no id is left. GUI thread only; no lock.
//
// The saved views belong to the Live View page: every change of a group or a view (add, rename,
// delete) is refused (-103, the file untouched, a log line) when the logged-in user lacks its right
// (UserRights::MayChange), whichever page, tree or dialog asks. CreateViewFile is the program's own
// write (the first-run wizard) and is not gated.
#include <QList>
#include <QMap>
#include <QString>

namespace tinyxml2 {
class XMLElement;
}

// One saved window; the live view fills each field with the decimal text of a number.
struct VIEW_WND_INFO {
    QString WndNo;
    QString RealPlayType;
    QString DevID;
    QString ChannelNo;
    QString PlayStatus;
    QString ShowType;
    QString NerverFocus;
};

// One saved view.
struct VIEW_INFO {
    QString id;
    QString Groudid;      // id of its group
    QString ScreenNumber; // windows of the split
    QString Name;
    QList<VIEW_WND_INFO> wnds;
};

namespace XMLViewInfo {

// Writes a fresh file (MaxID 0, no groups, no views) over any existing one, then, when firstGroup
// is given, adds a group of that name.
int CreateViewFile(const QString& firstGroup = QString());

int AddViewGroup(const QString& name);
int RenameViewGroup(const QString& id, const QString& name);
// The group's views stay in the file.
int DeleteViewGroup(const QString& id);
bool ViewGroupNameExists(const QString& name);
// Inserts id -> name of every group (the map is not cleared first).
int GetViewGroups(QMap<QString, QString>& out);

// Appends the view with the next id (the record's own id is ignored).
int AddView(const VIEW_INFO& view);
int RenameView(const QString& id, const QString& name);
int DeleteView(const QString& id);
bool ViewNameExists(const QString& name);
// Inserts id -> name of every view of the group.
int GetViewsOfGroup(QMap<QString, QString>& out, const QString& groupId);
// Fills out from the view of that id (appending its windows); out stays as it was when there is
// none (-1).
int GetView(VIEW_INFO& out, const QString& id);

// The depth-first search used by rename, delete and the name checks (see FindXmlElement).
tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* element, const QString& tag, const QString& attrName,
                                  const QString& attrValue);

} // namespace XMLViewInfo
