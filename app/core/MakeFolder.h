#pragma once
// Making a folder the program writes into, with the system's reason when it cannot be made. Any thread.
#include <QString>

// Makes folder and its missing parents: 0, or the system's error number of the step that failed
// (ENOTDIR: a parent is a file; EACCES: no permission; EIO when the system gave none).
int MakeFolder(const QString& folder);
