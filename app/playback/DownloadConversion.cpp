#include "DownloadConversion.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Where the stream of the download of finalPath waits while it is converted.
QString SourceName(const QString& finalPath)
{
    return QFile::decodeName(
        QByteArray::fromStdString(ownfiles::DownloadSourcePath(QFile::encodeName(finalPath).toStdString())));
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

// The device's Annex-B video alone; *codec gets its codec.
Outcome WriteRaw(QFile& in, const QString& target, const StopCheck& stopped, mediaframe::MediaCodec* codec,
                 QString* reason)
{
    // Made new at the name the device's stream left: a link or file another process put there since is
    // never written through.
    const int fd = ownfiles::CreateNewFile(QFile::encodeName(target).toStdString());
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

Outcome ConvertInPlace(const QString& partialPath, QString* finalPath, QString* reason,
                       const StopCheck& stopped)
{
    const QString suffix = QFileInfo(*finalPath).suffix().toLower();
    const bool container = suffix == QLatin1String("mp4") || suffix == QLatin1String("avi");
    const bool raw = suffix == QLatin1String("h264") || suffix == QLatin1String("h265");
    if (!container && !raw)
        return Outcome::Written;
    {
        QFile in(partialPath);
        // A partial file that cannot be read is left to the move into place, which tells why.
        if (!in.open(QIODevice::ReadOnly) || !StartsWithFrameHeader(in))
            return Outcome::Written;
    }
    // The device's stream moves aside under a name that the next start removes as a partial file of
    // an ended process, should this one end meanwhile; the written file takes the partial name.
    const QString source = SourceName(*finalPath);
    const QByteArray partialName = QFile::encodeName(partialPath);
    const QByteArray sourceName = QFile::encodeName(source);
    if (std::rename(partialName.constData(), sourceName.constData()) != 0) {
        *reason = Reason(SystemText(errno));
        return Outcome::Failed;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = Reason(in.errorString());
        QFile::remove(source);
        return Outcome::Failed;
    }
    mediaframe::MediaCodec codec = mediaframe::MediaCodec::Unknown;
    const Outcome outcome = container ? WriteContainer(in, partialPath, suffix, stopped, reason)
                                      : WriteRaw(in, partialPath, stopped, &codec, reason);
    in.close();
    if (outcome == Outcome::Stopped) {
        // What was written goes; the stream takes the partial name again, whole.
        QFile::remove(partialPath);
        std::rename(sourceName.constData(), partialName.constData());
        return outcome;
    }
    QFile::remove(source);
    if (outcome == Outcome::Failed) {
        QFile::remove(partialPath);
        return outcome;
    }
    if (codec == mediaframe::MediaCodec::H265)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h265"));
    else if (codec == mediaframe::MediaCodec::H264)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h264"));
    return Outcome::Written;
}

} // namespace DownloadConversion
