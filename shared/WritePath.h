#pragma once
// Where a write of a path lands, found as the system finds it: the one resolution of the file write
// (SafeReplace.h, under the program's SafeFile.h and the video-window library's SplitInfo.xml) and of
// the program's guard of its folders (ProgramDir.h). Plain functions; any thread.
#include <QByteArray>
#include <QString>

// The file that a write of path (SafeReplace.h) puts its content in, found as the system finds it: a
// relative path taken from the working folder, "~" a name like any other, every symbolic link of the
// path replaced by its target before a ".." after it applies, and a final link (a dangling one too)
// followed to the file it names, which the write then replaces or creates. The folders of the result
// hold no link, so the file writer follows nothing more and writes where the guard judged. From
// the first name that is missing (or no folder) on, the rest stays as written: a write there fails.
// A final link whose links never end (a loop) gives that link itself. An empty path gives an empty
// text. Any thread.
QString WriteTargetPath(const QString& path);

namespace writepath {

// The folder above a clean absolute path ("/" above "/").
QByteArray ParentFolder(const QByteArray& path);

// The working folder as the kernel holds it (no link in it).
QByteArray WorkingFolder();

// Looks path up as the kernel does, from the folder base when it is relative: each link on the way is
// replaced by its target (taken from the link's folder) before the names after it, a ".." is the
// folder above what is found so far. A last name that is a link is not followed: *lastIsLink tells.
// Where a name is missing, no folder, or too many links were followed, the lookup stops and that name
// and the rest follow as written (a write there fails). The result is clean and absolute.
QByteArray LookUp(const QByteArray& path, const QByteArray& base, bool* lastIsLink);

// The file a write of path lands in (WriteTargetPath), in the system's encoding; *ended is cleared
// when a final link's chain goes on without end, and the first final link is given.
QByteArray ResolveWriteTarget(const QString& path, bool* ended);

} // namespace writepath
