#include "DownloadConversion.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CInitLanguage.h"
#include "CMp4Writer.h"
#include "MediaFrame.h"
#include "OwnFiles.h"
#include "TextKey.h"

namespace DownloadConversion {

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

QString Reason(const QString& detail)
{
    return Translate(TEXT_KEY("PlayBack.The downloaded recording cannot be written as its file type:")) +
           QLatin1Char(' ') + detail;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool StartsWithFrameHeader(QFile& in)
{
    char magic[4] = {};
    return in.read(magic, sizeof magic) == qint64(sizeof magic) && std::memcmp(magic, "ZVMF", 4) == 0 &&
           in.seek(0);
}

QString StoppedReason()
{
    return Reason(QStringLiteral("the program was closing"));
}

bool IsStopped(const StopCheck& stopped)
{
    return stopped && stopped();
}

QString WithSuffix(const QString& path, const QString& suffix)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QLatin1Char('.') + suffix;
}

// The stream through the MP4 library into target, as the container format names ("mp4", "avi").
Outcome WriteContainer(QFile& in, const QString& target, const QString& format, const StopCheck& stopped,
                       QString* reason)
{
    const QByteArray name = QFile::encodeName(target);
    CMp4Writer* writer = CMp4Writer::Start(name.constData(), nullptr, format.toLatin1().constData());
    if (!writer) {
        *reason = Reason(QStringLiteral("the file cannot be made"));
        return Outcome::Failed;
    }
    std::vector<char> chunk(static_cast<size_t>(kChunkBytes));
    int failure = 0;
    qint64 got = 0;
    bool stop = false;
    while (failure == 0 && !(stop = IsStopped(stopped)) && (got = in.read(chunk.data(), kChunkBytes)) > 0) {
        // -1 is a frame the writer passes over (damaged, or sound it cannot take); an FFmpeg error
        // below it is the file's (a full disk) and ends the conversion.
        const int r = writer->WriteStream(chunk.data(), int(got));
        if (r < -1)
            failure = r;
    }
    const bool closed = writer->Close() == 0;
    if (stop) {
        *reason = StoppedReason();
        return Outcome::Stopped;
    }
    if (got < 0) {
        *reason = Reason(in.errorString());
        return Outcome::Failed;
    }
    if (failure != 0) {
        *reason =
            Reason(failure < 0 && failure > -4096 ? SystemText(-failure) : QStringLiteral("write error"));
        return Outcome::Failed;
    }
    if (!closed || QFileInfo(target).size() <= 0) {
        *reason = Reason(QStringLiteral("the recording holds no picture that can be written"));
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// The device's Annex-B video alone, in a file made new at a free download name of finalPath
// (*target); *codec gets its codec.
Outcome WriteRaw(QFile& in, const QString& finalPath, QString* target, const StopCheck& stopped,
                 mediaframe::MediaCodec* codec, QString* reason)
{
    // Made new: a name where anything stands (a link, a file planted there) is never written through,
    // and gives the next name.
    const int fd = CreateDownloadFile(finalPath, target);
    if (fd < 0) {
        *reason = Reason(SystemText(errno));
        return Outcome::Failed;
    }
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = Reason(out.errorString());
        return Outcome::Failed;
    }
    mediaframe::FrameParser parser;
    std::vector<char> chunk(static_cast<size_t>(kChunkBytes));
    *codec = mediaframe::MediaCodec::Unknown;
    qint64 written = 0;
    qint64 got = 0;
    while ((got = in.read(chunk.data(), kChunkBytes)) > 0) {
        if (IsStopped(stopped)) {
            *reason = StoppedReason();
            return Outcome::Stopped;
        }
        parser.feed(reinterpret_cast<const uint8_t*>(chunk.data()), size_t(got));
        mediaframe::FrameHeader h;
        const uint8_t* payload = nullptr;
        while (parser.next(&h, &payload) == mediaframe::FrameParser::Result::Frame) {
            if (!mediaframe::isVideo(h.codec))
                continue;
            if (*codec == mediaframe::MediaCodec::Unknown) {
                if (!h.keyFrame)
                    continue; // a raw stream begins where a decoder can
                *codec = h.codec;
            }
            if (h.codec != *codec)
                continue; // one file, one stream
            if (out.write(reinterpret_cast<const char*>(payload), qint64(h.payloadLen)) !=
                qint64(h.payloadLen)) {
                *reason = Reason(out.errorString());
                return Outcome::Failed;
            }
            written += h.payloadLen;
        }
    }
    if (got < 0) {
        *reason = Reason(in.errorString());
        return Outcome::Failed;
    }
    if (!out.flush() || (out.close(), out.error() != QFileDevice::NoError)) {
        *reason = Reason(out.errorString());
        return Outcome::Failed;
    }
    if (written == 0) {
        *reason = Reason(QStringLiteral("the recording holds no picture that can be written"));
        return Outcome::Failed;
    }
    return Outcome::Written;
}

} // namespace

int CreateDownloadFile(const QString& finalPath, QString* path)
{
    std::string made;
    const int fd = ownfiles::NewHiddenFile(QFile::encodeName(finalPath).toStdString(),
                                           ownfiles::HiddenKind::Download, &made);
    if (fd >= 0)
        *path = QFile::decodeName(QByteArray::fromStdString(made));
    return fd;
}

QString ReserveDownloadName(const QString& finalPath)
{
    QString path;
    const int fd = CreateDownloadFile(finalPath, &path);
    if (fd < 0)
        return QString();
    struct stat st;
    const bool removed =
        ::fstat(fd, &st) == 0 && ownfiles::RemoveOwnFile(QFile::encodeName(path).toStdString(), st);
    const int error = errno;
    ::close(fd);
    errno = error;
    return removed ? path : QString();
}

bool DropOwnFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::string name = QFile::encodeName(path).toStdString();
    struct stat st;
    const int fd = ownfiles::OpenOwnFile(name, &st);
    if (fd < 0)
        return false;
    const bool removed = ownfiles::RemoveOwnFile(name, st);
    ::close(fd);
    return removed;
}

Outcome Convert(const QString& streamPath, QString* finalPath, QString* writtenPath, QString* reason,
                const StopCheck& stopped)
{
    *writtenPath = streamPath;
    const QString suffix = QFileInfo(*finalPath).suffix().toLower();
    const bool container = suffix == QLatin1String("mp4") || suffix == QLatin1String("avi");
    const bool raw = suffix == QLatin1String("h264") || suffix == QLatin1String("h265");
    if (!container && !raw)
        return Outcome::Written;
    // The stream is read from the file judged this user's own (no link followed); one that cannot be
    // read is left to the move into place, which tells why.
    struct stat st;
    const int fd = ownfiles::OpenOwnFile(QFile::encodeName(streamPath).toStdString(), &st);
    if (fd < 0)
        return Outcome::Written;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Written;
    }
    if (!StartsWithFrameHeader(in))
        return Outcome::Written;
    // The written file takes a download name of its own; the stream stays whole under its name until
    // the written file is complete.
    QString target;
    mediaframe::MediaCodec codec = mediaframe::MediaCodec::Unknown;
    Outcome outcome = Outcome::Failed;
    if (container) {
        // The library makes its file new at a name free just now.
        target = ReserveDownloadName(*finalPath);
        if (target.isEmpty())
            *reason = Reason(SystemText(errno));
        else
            outcome = WriteContainer(in, target, suffix, stopped, reason);
    } else {
        outcome = WriteRaw(in, *finalPath, &target, stopped, &codec, reason);
    }
    in.close();
    if (outcome != Outcome::Written) {
        // What was written goes (only the file made here: a name another process holds is not this
        // user's file, or was never written); the stream stays.
        DropOwnFile(target);
        return outcome;
    }
    *writtenPath = target;
    if (codec == mediaframe::MediaCodec::H265)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h265"));
    else if (codec == mediaframe::MediaCodec::H264)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h264"));
    return Outcome::Written;
}

} // namespace DownloadConversion
