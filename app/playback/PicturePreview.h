#pragma once
// Where a picture found by a search is fetched to before it is shown: a file of its own in a folder of
// this user alone inside the system's temporary folder (the data folder when there is none), never a
// name relative to the current directory nor a place another user of the machine reads. Any thread.
#include <QString>

// An absolute path for the preview of the picture fetched under playNo; the process id keeps two
// running programs apart. The folder is "<temporary folder>/zorvik-<user id>", made for this user alone
// (mode 0700) when missing; dataFolder is used when that folder cannot be had (the temporary folder
// cannot be written, or another user holds that name). Empty when neither is there.
QString PicturePreviewPath(int playNo, const QString& dataFolder = QString());
