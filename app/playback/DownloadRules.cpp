/*
 * Helpers for the download list: cell texts, tool tips, target names, and the queue, progress and
 * status decisions are pure functions of their arguments, while PrepareTarget, FinishTarget and
 * DropPartial touch the disk. A download passes through them in order. DownloadPath gives the
 * final name, and PrepareTarget creates the hidden file whose device and inode the request
 * carries. After completion, FinishTarget converts that file and places it under the final name,
 * and DropPartial cleans up what a failed download left. Disk work goes through DownloadConversion
 * and ownfiles, which check that a file is this user's own before keeping or removing it.
 */
#include "DownloadRules.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "CInitLanguage.h"
#include "DownloadConversion.h"
#include "OwnFiles.h"
#include "RecordFileName.h"
#include "TextKey.h"
#include "UtilityFunctions.h"

namespace DownloadRules {

namespace {

// Paths go to std::filesystem in the same local encoding QFile uses, so a name that is not valid
// UTF-8 still reaches the file Qt would open.
std::filesystem::path FsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A translated lead text and the system's own message, joined by one space; every disk failure
// here reports its reason this way.
QString Reason(const char* key, const QString& detail)
{
    return Translate(key) + QLatin1Char(' ') + detail;
}

} // namespace

QString TimeCellText(time_t t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t)).toString(QStringLiteral("yyyy.MM.dd    hh:mm:ss"));
}

QString SizeCellText(qint64 bytes)
{
    // Ceiling division by 1024 with the subtraction done first: 1024 -> 1023/1024 + 1 = 1, while
    // 1025 -> 1024/1024 + 1 = 2, so an exact multiple does not round up once more.
    return QString::number(bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1);
}

QString FileExtension(bool picture, int family, int recordSetting)
{
    if (picture)
        return QStringLiteral(".jpg");
    // Family 4 is checked before the record setting, so it stays ".h264" even when the setting
    // asks for AVI or MP4.
    if (family == 4)
        return QStringLiteral(".h264");
    if (recordSetting == 1)
        return QStringLiteral(".avi");
    if (recordSetting == 2)
        return QStringLiteral(".mp4");
    return QStringLiteral(".h264");
}

QString DownloadPath(const QString& folder, int family, const char* name, size_t nameSize,
                     const char* address, size_t addressSize, int channel, time_t start,
                     const QString& extension)
{
    if (folder.isEmpty())
        return QString();
    // A name counts only when its buffer is non-empty and its first byte is not the terminator;
    // otherwise the address is passed together with the address buffer's own size.
    const bool named = name && nameSize > 0 && name[0] != '\0';
    const QString file = RecordFileName(family, named ? name : address, named ? nameSize : addressSize,
                                        channel, QDateTime::fromSecsSinceEpoch(qint64(start)), extension);
    return QDir(folder).filePath(file);
}

bool PrepareTarget(const QString& finalPath, QString* partialPath, QString* reason, struct stat* made)
{
    partialPath->clear();
    const std::string final = QFile::encodeName(finalPath).toStdString();
    // The limit counts UTF-8 bytes while the name on disk is in the local encoding, so the name is
    // decoded and measured as UTF-8.
    const auto tooLong = [&](const std::string& name) {
        if (QFile::decodeName(QByteArray::fromStdString(name)).toUtf8().size() <= kMaxPathBytes)
            return false;
        *reason = Translate("PlayBack.The path of the download is too long:") + QLatin1Char(' ') + finalPath;
        return true;
    };
    // A hidden name made for the final name is checked first, so a target that is too long fails
    // before any folder is created.
    if (tooLong(ownfiles::NewDownloadPath(final)))
        return false;
    const QString folder = QFileInfo(finalPath).absolutePath();
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing; a folder that already
    // exists is not an error.
    std::filesystem::create_directories(FsPath(folder), ec);
    if (ec) {
        *reason = Reason(TEXT_KEY("PlayBack.The download folder cannot be written:"),
                         QString::fromStdString(ec.message()));
        return false;
    }
    // The download's own file, made once under a fresh serial number, so that two downloads of one
    // final name never meet; a name where anything stands (a file, a link, another user's file) is
    // passed over for the next, never removed. It stays made: the device's stream is written into it
    // by its descriptor, never into whatever stands at its name later.
    const int fd = DownloadConversion::CreateDownloadFile(finalPath, partialPath);
    struct stat st;
    // fstat on the descriptor records the identity of the file actually created. The reason is
    // built before close, so errno still belongs to the failing call.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        *reason = Reason(TEXT_KEY("PlayBack.The download folder cannot be written:"),
                         QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        partialPath->clear();
        return false;
    }
    ::close(fd);
    // The name really used can differ from the one checked above when a name was passed over for
    // the next serial number, so it is measured again. An overlong file is removed by the identity
    // fstat gave, not by its name alone.
    if (tooLong(QFile::encodeName(*partialPath).toStdString())) {
        ownfiles::RemoveOwnFile(QFile::encodeName(*partialPath).toStdString(), st);
        partialPath->clear();
        return false;
    }
    if (made)
        *made = st;
    return true;
}

bool FinishTarget(const QString& finalPath, const QString& partialPath, QString* keptPath, QString* reason,
                  const std::function<bool()>& stopped)
{
    QString wantedPath = finalPath;
    QString written;
    struct stat judged;
    // Convert may change wantedPath (a raw stream's extension follows its codec). It reports in
    // written the file it produced, which may be partialPath itself, and in judged that file's
    // device and inode.
    switch (DownloadConversion::Convert(partialPath, &wantedPath, &written, reason, stopped, &judged)) {
    case DownloadConversion::Outcome::Written:
        break;
    case DownloadConversion::Outcome::Stopped:
        // A stop returns without touching any file, so the whole stream stays under partialPath.
        return false;
    case DownloadConversion::Outcome::Failed:
        DropPartial(partialPath);
        return false;
    }
    // Only this user's regular file is put into place (a link or another user's file at the
    // download's name is not the download), and the final name is made from the file judged, so that
    // whatever is swapped in at the hidden name meanwhile is never the one kept.
    struct stat st;
    const std::string from = QFile::encodeName(written).toStdString();
    // The file the conversion wrote (or judged) is the one kept, never another put at its name since.
    const int fd =
        judged.st_ino != 0
            ? ownfiles::OpenKnownFile(from, {uint64_t(judged.st_dev), uint64_t(judged.st_ino)}, &st)
            : ownfiles::OpenOwnFile(from, &st);
    // errno is captured right after the open, before PlaceOwnFile or close can overwrite it.
    int error = fd < 0 ? errno : 0;
    std::string kept;
    if (error == 0)
        error = ownfiles::PlaceOwnFile(fd, st, from, QFile::encodeName(wantedPath).toStdString(), &kept);
    if (fd >= 0)
        ::close(fd);
    if (error == 0) {
        *keptPath = QFile::decodeName(QByteArray::fromStdString(kept));
        // When the conversion wrote a separate file, the hidden raw file is no longer needed. When
        // written is the partial file itself, it has just been moved away and is not dropped.
        if (written != partialPath)
            DropPartial(partialPath);
        return true;
    }
    *reason = Reason(TEXT_KEY("PlayBack.The downloaded file cannot be kept:"),
                     QString::fromLocal8Bit(std::strerror(error)));
    // On failure the converted copy goes as well as the raw partial file, so nothing of the
    // download stays behind.
    if (written != partialPath)
        DownloadConversion::DropOwnFile(written);
    DropPartial(partialPath);
    return false;
}

void DropPartial(const QString& partialPath)
{
    DownloadConversion::DropOwnFile(partialPath);
}

bool SameFile(const DownloadItem& a, const DownloadItem& b)
{
    // An item with no file entry never matches any item, not even itself.
    if (a.nDevId != b.nDevId || a.nChannel != b.nChannel || a.files.empty() || b.files.empty())
        return false;
    const VG_Record_File_Info& x = a.files.front();
    const VG_Record_File_Info& y = b.files.front();
    // strncmp bounded by the field size also compares names that fill the whole buffer without a
    // terminator.
    return x.byPicture == y.byPicture && x.tStart == y.tStart && x.tEnd == y.tEnd &&
           std::strncmp(x.szFileName, y.szFileName, sizeof x.szFileName) == 0;
}

QString ProgressTip(int value)
{
    // 'g' with 6 significant digits drops trailing zeros: 1000 -> "100%", 5 -> "0.5%".
    return QString::number(double(value) / 10.0, 'g', 6) + QLatin1Char('%');
}

PumpPlan PlanPump(const std::vector<PumpRow>& rows, bool queueFree)
{
    PumpPlan plan;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PumpRow& row = rows[i];
        const int index = int(i);
        if (!row.hasItem || row.state != DOWNLOAD_WAITING || !row.deviceKnown)
            continue;
        const bool playing = row.online && row.playedRemotely;
        // A mark is planned only when the row's shown state differs from what it should be, so a
        // pass over settled rows plans no marks.
        if (row.barHidden != playing)
            plan.marks.emplace_back(index, playing);
        // plan.start < 0 keeps the first eligible row. Later rows are still visited, so their
        // marks are planned in the same pass.
        if (queueFree && plan.start < 0 && row.online && !playing)
            plan.start = index;
    }
    return plan;
}

PoseEffect EffectOfPose(bool busy, int runningNumber, unsigned long number, int value)
{
    // The running number must be positive and equal to the reported number; an item's 0 before its
    // first start never matches.
    if (!busy || runningNumber <= 0 || number != static_cast<unsigned long>(runningNumber))
        return PoseEffect::Ignore;
    if (value >= 0 && value < kComplete)
        return PoseEffect::Progress;
    if (value == kComplete)
        return PoseEffect::Complete;
    // Negative values and values above kComplete are dropped.
    return PoseEffect::Ignore;
}

bool StatusFails(int code, bool busy, int runningNumber, unsigned long number)
{
    if (code == kStatusFailed)
        return true;
    // A refused status fails only the running item's number, while a failure status returns true
    // whatever the number or busy state.
    return code == kStatusRefused && busy && runningNumber > 0 &&
           number == static_cast<unsigned long>(runningNumber);
}

int CurrentRowAfterRemove(int current, int removed)
{
    // A negative current row (none selected) stays as it is.
    if (current < 0)
        return current;
    if (removed == current)
        return -1;
    // Example: current 5 with row 2 removed becomes 4; removing row 7 leaves 5.
    if (removed < current)
        return current - 1;
    return current;
}

std::vector<int> FitColumnWidths(int total, std::vector<int> needs, const std::vector<int>& twoLineNeeds,
                                 int flexible, int flexibleFloor)
{
    const auto others = [&] {
        int sum = 0;
        for (size_t c = 0; c < needs.size(); ++c)
            if (int(c) != flexible)
                sum += needs[c];
        return sum;
    };
    // An out-of-range flexible index returns the needs unchanged.
    if (flexible < 0 || flexible >= int(needs.size()))
        return needs;
    // The others drop to their two-line widths only when the room left is below the flexible
    // column's one-line need. std::min keeps a larger two-line width from widening a column.
    if (total - others() < needs[size_t(flexible)])
        for (size_t c = 0; c < needs.size() && c < twoLineNeeds.size(); ++c)
            if (int(c) != flexible && twoLineNeeds[c] > 0)
                needs[c] = std::min(needs[c], twoLineNeeds[c]);
    // Example: total 800, flexible need 250, others 600: 200 is left, so the others shrink, say to
    // 450, and the flexible column gets 350. The floor applies only when even that is below it.
    needs[size_t(flexible)] = std::max(flexibleFloor, total - others());
    return needs;
}

QString OpenPath(const QString& savedPath, bool savedFileHasData)
{
    if (savedFileHasData)
        return savedPath;
    QString path = savedPath;
    // QString::replace acts on every ".avi" anywhere in the path, case-insensitively.
    return path.replace(QStringLiteral(".avi"), QStringLiteral(".h265"), Qt::CaseInsensitive);
}

} // namespace DownloadRules
