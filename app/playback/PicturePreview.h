#pragma once
// Where a picture found by a search is fetched to before it is shown: a file of its own in the
// system's temporary folder (the data folder when there is none), never a name relative to the
// current directory. Any thread.
#include <QString>

// An absolute path for the preview of the picture fetched under playNo; the process id keeps two
// running programs apart. dataFolder is used when the temporary folder cannot be written.
QString PicturePreviewPath(int playNo, const QString& dataFolder = QString());
