/*
 * Small helpers with no shared state: splitting text at its first or last separator, reading a
 * volume's space with statvfs after walking up to a folder that exists, the rim points and sectors
 * of a round direction pad, and a bounded printf. CheckDiskSpace goes through CopyToCharBuffer and
 * GetDiskSpace, and GetDiskSpace goes through NearestExistingPath.
 */
#include "UtilityFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/statvfs.h>

#include "OwnFiles.h"
#include "ProgramDir.h"

QString ToRelativePath(const QString& path)
{
    // With the program folder /opt/app/bin, "/opt/app/data/x" becomes "../data/x"; a path outside
    // /opt/app keeps its text, so "/tmp/x" becomes "../tmp/x".
    const QString parent = QDir(ProgramDir() + QStringLiteral("/..")).absolutePath();
    QString rest = path;
    rest.remove(parent, Qt::CaseSensitive);
    return QStringLiteral("..") + rest;
}

int SplitAtColon(const QString& text, QString* left, QString* right)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // colon <= 0 covers a missing ":" (-1) and one at the start (0); "7:2" gives "7" and "2".
    if (text.isEmpty() || colon <= 0)
        return -1;
    *left = text.left(colon);
    *right = text.mid(colon + 1);
    return 0;
}

void SplitPath(const QString& path, QString* folder, QString* fileName)
{
    // With no slash, slash is -1: folder is empty and mid(0) gives the whole path as the file
    // name. A trailing slash leaves the file name empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    *folder = slash < 0 ? QString() : path.left(slash + 1);
    *fileName = path.mid(slash + 1);
}

QString GetDriveName(const QString& path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : path.left(colon).toLower();
}

void ParseSizeText(const QString& text, int* first, int* second)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const qsizetype star = compact.indexOf(QLatin1Char('*'));
    // star < 1 rejects a missing "*" (-1) and a leading one (0), so both outputs keep what the
    // caller put in them.
    if (star < 1)
        return;
    *first = compact.left(star).toInt();
    *second = compact.mid(star + 1).toInt();
}

int CopyToCharBuffer(const QString& text, char* buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    const QByteArray bytes = text.toUtf8();
    // Leaves room for the zero: size 4 and "abcdef" copy "abc" and return 3.
    const int n = bytes.size() > size - 1 ? size - 1 : static_cast<int>(bytes.size());
    std::memcpy(buf, bytes.constData(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

QString NumberedFileName(const QString& fileName, int n)
{
    return QString::fromStdString(ownfiles::NumberedName(fileName.toStdString(), n));
}

bool LiesInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The added "/" keeps the folder
    // itself, and a sibling such as /data2/x for the folder /data, from counting as inside.
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

QString NearestExistingPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString probe = QFileInfo(path).absoluteFilePath();
    // Walks up one parent at a time: for "/rec/new/cam1" where only /rec exists, it returns /rec.
    // Once the parent equals the path (the root), the walk ends with an empty result.
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).absolutePath();
        if (up == probe)
            return QString();
        probe = up;
    }
    return probe;
}

bool GetDiskSpace(uint32_t* value, const char* path, int unit)
{
    *value = 0;
    if (!path || !*path)
        return false;
    const QString probe = NearestExistingPath(QString::fromUtf8(path));
    if (probe.isEmpty())
        return false;
    struct statvfs st;
    if (statvfs(QFile::encodeName(probe).constData(), &st) != 0)
        return false;
    // Sizes are counted in f_frsize units, or in f_bsize when f_frsize is 0. With 4096-byte units,
    // 262144 available blocks make 1 GiB, so unit 1 yields 1024. Any other unit leaves *value at 0
    // but still returns true.
    const uint64_t frame = st.f_frsize ? st.f_frsize : st.f_bsize;
    if (unit == 0)
        *value = static_cast<uint32_t>((uint64_t(st.f_blocks) * frame) >> 30);
    else if (unit == 1) // what a user's writes can use: not the blocks reserved for root
        *value = static_cast<uint32_t>((uint64_t(st.f_bavail) * frame) >> 20);
    return true;
}

int CheckDiskSpace(const QString& path, uint32_t minimumMiB)
{
    char utf8[256] = {};
    CopyToCharBuffer(path, utf8, sizeof utf8);
    uint32_t freeMiB = 0;
    // The path passes through a 256-byte buffer, so at most 255 UTF-8 bytes of it reach
    // GetDiskSpace; free space equal to the minimum already gives -2.
    if (!GetDiskSpace(&freeMiB, utf8, 1))
        return -1;
    return freeMiB <= minimumMiB ? -2 : 0;
}

void GetCirclePoints(int r, QPoint points[8])
{
    // For r = 30: b = 20 and f = sqrt(900 - 400) truncated to 22, so points[0] is (-20, -22).
    const double b = r / 1.5;
    const int f = static_cast<int>(std::sqrt(double(r) * r - b * b));
    const int bi = static_cast<int>(b);
    points[0] = QPoint(-bi, -f);
    points[1] = QPoint(0, -r);
    points[2] = QPoint(bi, -f);
    points[3] = QPoint(r, 0);
    points[4] = QPoint(bi, f);
    points[5] = QPoint(0, r);
    points[6] = QPoint(-bi, f);
    points[7] = QPoint(-r, 0);
}

namespace {
void Sector(int r, QPoint out[4], const QPoint circle[8], int first)
{
    const QPoint centre(r, r);
    out[0] = centre;
    // Takes three consecutive rim points from first, wrapping by % 8: the left sector (first 6)
    // takes points 6, 7 and 0, and neighbouring sectors share their edge point.
    for (int i = 0; i < 3; ++i)
        out[i + 1] = circle[(first + i) % 8] + centre;
}
} // namespace

void GetUpSector(int r, QPoint out[4], const QPoint circle[8])
{
    Sector(r, out, circle, 0);
}

void GetRightSector(int r, QPoint out[4], const QPoint circle[8])
{
    Sector(r, out, circle, 2);
}

void GetDownSector(int r, QPoint out[4], const QPoint circle[8])
{
    Sector(r, out, circle, 4);
}

void GetLeftSector(int r, QPoint out[4], const QPoint circle[8])
{
    Sector(r, out, circle, 6);
}

int DebugPrint(const char* format, ...)
{
    char buffer[256] = {};
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to 255 characters plus the zero; noquote prints it without
    // surrounding quotes.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    qDebug().noquote() << buffer;
    return 0;
}
