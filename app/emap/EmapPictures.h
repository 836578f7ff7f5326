#pragma once
// Bringing a chosen picture into the maps folder. GUI thread (called by the add-picture dialog).
#include <QString>

// Copies source into folder (made first, with its parents) and gives the file name it has there. A
// file already in the folder is used as it is; a different file of the same name is never replaced:
// the copy takes the first free name "<base>_<n>.<suffix>" from the file written (ownfiles::PlaceOwnFile;
// a link at a name takes it too), readable and writable by its owner only (ownfiles::kCameraFileMode). False,
// with *error set, when the folder cannot be made or the copy fails (source unreadable, folder not writable),
// and when the logged-in user lacks the E-Map page's right (nothing is made or copied;
// UserRights::MayChange).
bool CopyPictureIntoMaps(const QString& source, const QString& folder, QString* fileName, QString* error);
