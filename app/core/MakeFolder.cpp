#include "MakeFolder.h"

#include <QDir>
#include <cerrno>

int MakeFolder(const QString& folder)
{
    // QDir::mkpath leaves the errno of the mkdir or stat that failed.
    errno = 0;
    if (QDir().mkpath(folder))
        return 0;
    return errno != 0 ? errno : EIO;
}
