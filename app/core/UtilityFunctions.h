#pragma once
// Shared tool functions: path and text splitting, disk space, the geometry of a round direction pad
// and a debugger print. The time and character conversions live in shared/ (TimeConvert.h,
// CharConvert.h) because the device plug-in carries them too. Stateless; any thread.
#include <QPoint>
#include <QString>
#include <cstdint>

#include "CharConvert.h"
#include "TimeConvert.h"

// Removes every occurrence of the absolute path of the program folder's parent from the path and
// puts ".." in front.
QString ToRelativePath(const QString& path);
// Splits at the first ":": -1 (outputs unchanged) for an empty text or a ":" missing or first.
int SplitAtColon(const QString& text, QString* left, QString* right);
// Splits at the last "/": folder keeps the "/", file name is the rest.
void SplitPath(const QString& path, QString* folder, QString* fileName);
// The text before the first ":", lower case; empty without ":".
QString GetDriveName(const QString& path);
// "1920*1080" (blanks ignored) -> 1920, 1080; outputs unchanged without a "*" after the first
// character; a part that is no number gives 0.
void ParseSizeText(const QString& text, int* first, int* second);
// Copies the UTF-8 form into buf with a terminating zero, cut to size - 1 bytes. Returns the bytes
// copied (without the zero).
int CopyToCharBuffer(const QString& text, char* buf, int size);

// The n-th name a file may take beside others of its name, so that nothing already in a folder is
// replaced: the name itself for n 0, else "<base>_<n>.<suffix>" ("Gate_1.jpg" for "Gate.jpg" and 1; the
// suffix is what follows the last dot, none without a dot).
QString NumberedFileName(const QString& fileName, int n);

// True when path names a file below folder once links and ".." are resolved (both must exist).
bool LiesInsideFolder(const QString& path, const QString& folder);

// The absolute path when it exists, else its nearest existing parent folder; empty when none exists
// (a recording folder may not exist yet, and its volume is its parent's).
QString NearestExistingPath(const QString& path);
// Space of the volume holding path (its nearest existing folder): unit 0 total GiB, unit 1 free MiB
// that a user's writes can use (the blocks the file system reserves for root are not counted).
// False when the system call fails.
bool GetDiskSpace(uint32_t* value, const char* path, int unit);
// -1 when the free space cannot be read, -2 when free MiB <= minimumMiB, else 0.
int CheckDiskSpace(const QString& path, uint32_t minimumMiB);

// Rim points of a direction pad of radius r round the origin, clockwise from the upper left:
// (-b,-f), (0,-r), (b,-f), (r,0), (b,f), (0,r), (-b,f), (-r,0) with b = r/1.5, f = sqrt(r*r - b*b).
void GetCirclePoints(int r, QPoint points[8]);
// The centre (r, r) and three rim points, moved into the square (0,0)-(2r,2r).
void GetUpSector(int r, QPoint out[4], const QPoint circle[8]);
void GetRightSector(int r, QPoint out[4], const QPoint circle[8]);
void GetDownSector(int r, QPoint out[4], const QPoint circle[8]);
void GetLeftSector(int r, QPoint out[4], const QPoint circle[8]);

// printf-style trace (at most 255 characters) to the debug output. Returns 0.
int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
