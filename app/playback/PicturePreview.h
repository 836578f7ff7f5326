#pragma once
// Where a picture found by a search is fetched to before it is shown: a file of its own in a folder of
// this user alone inside the system's temporary folder (the data folder when there is none), never a
// name relative to the current directory nor a place another user of the machine reads. Any thread.
#include <QString>

// An absolute path for the preview of the picture fetched under playNo; the process id keeps two
// running programs apart. The folder is "<temporary folder>/zorvik-<user id>", made for this user alone
// (mode 0700) when missing, narrowed to 0700 and emptied when others could write it; dataFolder is used
// when that folder cannot be had (the temporary folder cannot be written, another user holds that name,
// or a folder that was open to others cannot be emptied). Whatever stands at the returned name is
// removed (the name, never a link's target): the device's plug-in makes the picture new there. Empty
// when neither folder is there.
QString PicturePreviewPath(int playNo, const QString& dataFolder = QString());
