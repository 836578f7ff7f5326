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

// The stream through the MP4 library into the file open as out (made at target), as the container
// format names ("mp4", "avi").
Outcome WriteContainer(QFile& in, int out, const QString& target, const QString& format,
                       const StopCheck& stopped, QString* reason)
{
    const QByteArray name = QFile::encodeName(target);
    CMp4Writer* writer =
        CMp4Writer::StartOnFile(out, name.constData(), nullptr, format.toLatin1().constData());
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
    struct stat st;
    if (!closed || ::fstat(out, &st) != 0 || st.st_size <= 0) {
        *reason = Reason(QStringLiteral("the recording holds no picture that can be written"));
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// The device's Annex-B video alone, into the file open as fd; *codec gets its codec.
Outcome WriteRaw(QFile& in, int fd, const StopCheck& stopped, mediaframe::MediaCodec* codec, QString* reason)
{
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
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
                const StopCheck& stopped, struct stat* writtenFile)
{
    *writtenPath = streamPath;
    struct stat ignored;
    struct stat& identity = writtenFile ? *writtenFile : ignored;
    identity = {};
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
    identity = st;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Written;
    }
    if (!StartsWithFrameHeader(in))
        return Outcome::Written;
    // The written file is made once, new at a download name of its own (a name where anything stands,
    // a link or a file planted there, is passed over for the next), and written through its
    // descriptor; the stream stays whole under its name until the written file is complete.
    QString target;
    const int out = CreateDownloadFile(*finalPath, &target);
    if (out < 0) {
        *reason = Reason(SystemText(errno));
        return Outcome::Failed;
    }
    mediaframe::MediaCodec codec = mediaframe::MediaCodec::Unknown;
    const Outcome outcome = container ? WriteContainer(in, out, target, suffix, stopped, reason)
                                      : WriteRaw(in, out, stopped, &codec, reason);
    in.close();
    struct stat made;
    const bool judged = ::fstat(out, &made) == 0;
    ::close(out);
    if (outcome != Outcome::Written) {
        // What was written goes, only while its name still holds it; the stream stays.
        if (judged)
            ownfiles::RemoveOwnFile(QFile::encodeName(target).toStdString(), made);
        return outcome;
    }
    *writtenPath = target;
    identity = made;
    if (codec == mediaframe::MediaCodec::H265)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h265"));
    else if (codec == mediaframe::MediaCodec::H264)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h264"));
    return Outcome::Written;
}

} // namespace DownloadConversion
