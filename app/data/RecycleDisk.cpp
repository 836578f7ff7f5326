/*
 * Answers the recycler's disk questions from the local file system: free space through the
 * program's disk-space helper, the volume as stat's device number, and removal through QFile.
 */
#include "RecycleDisk.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "UtilityFunctions.h"

bool LocalRecycleDisk::FreeMiB(const QString& path, uint64_t* freeMiB)
{
    char utf8[4096] = {};
    CopyToCharBuffer(path, utf8, sizeof utf8);
    uint32_t value = 0;
    if (!GetDiskSpace(&value, utf8, 1))
        return false;
    *freeMiB = value;
    return true;
}

bool LocalRecycleDisk::VolumeId(const QString& path, uint64_t* id)
{
    const QString probe = NearestExistingPath(path);
    if (probe.isEmpty())
        return false;
    struct stat st;
    if (stat(QFile::encodeName(probe).constData(), &st) != 0)
        return false;
    *id = static_cast<uint64_t>(st.st_dev);
    return true;
}

bool LocalRecycleDisk::Remove(const QString& path)
{
    // A file that was already gone counts as removed.
    return QFile::remove(path) || !QFileInfo::exists(path);
}
