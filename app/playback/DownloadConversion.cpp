#include "DownloadConversion.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CInitLanguage.h"
#include "CMp4Writer.h"
#include "MediaFrame.h"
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

// "<final>.src.part-<pid>" for "<final>.part-<pid>".
QString SourceName(const QString& partialPath)
{
    const int part = partialPath.lastIndexOf(QLatin1String(".part-"));
    if (part < 0)
        return partialPath + QLatin1String(".src");
    return partialPath.left(part) + QLatin1String(".src") + partialPath.mid(part);
}

QString WithSuffix(const QString& path, const QString& suffix)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QLatin1Char('.') + suffix;
}

// The stream through the MP4 library into target, as the container format names ("mp4", "avi").
bool WriteContainer(QFile& in, const QString& target, const QString& format, QString* reason)
{
    const QByteArray name = QFile::encodeName(target);
    CMp4Writer* writer = CMp4Writer::Start(name.constData(), nullptr, format.toLatin1().constData());
    if (!writer) {
        *reason = Reason(QStringLiteral("the file cannot be made"));
        return false;
    }
    std::vector<char> chunk(static_cast<size_t>(kChunkBytes));
    int failure = 0;
    qint64 got = 0;
    while (failure == 0 && (got = in.read(chunk.data(), kChunkBytes)) > 0) {
        // -1 is a frame the writer passes over (damaged, or sound it cannot take); an FFmpeg error
        // below it is the file's (a full disk) and ends the conversion.
        const int r = writer->WriteStream(chunk.data(), int(got));
        if (r < -1)
            failure = r;
    }
    const bool closed = writer->Close() == 0;
    if (got < 0) {
        *reason = Reason(in.errorString());
        return false;
    }
    if (failure != 0) {
        *reason =
            Reason(failure < 0 && failure > -4096 ? SystemText(-failure) : QStringLiteral("write error"));
        return false;
    }
    if (!closed || QFileInfo(target).size() <= 0) {
        *reason = Reason(QStringLiteral("the recording holds no picture that can be written"));
        return false;
    }
    return true;
}

// The device's Annex-B video alone; *codec gets its codec.
bool WriteRaw(QFile& in, const QString& target, mediaframe::MediaCodec* codec, QString* reason)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = Reason(out.errorString());
        return false;
    }
    mediaframe::FrameParser parser;
    std::vector<char> chunk(static_cast<size_t>(kChunkBytes));
    *codec = mediaframe::MediaCodec::Unknown;
    qint64 written = 0;
    qint64 got = 0;
    while ((got = in.read(chunk.data(), kChunkBytes)) > 0) {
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
                return false;
            }
            written += h.payloadLen;
        }
    }
    if (got < 0) {
        *reason = Reason(in.errorString());
        return false;
    }
    if (!out.flush() || (out.close(), out.error() != QFileDevice::NoError)) {
        *reason = Reason(out.errorString());
        return false;
    }
    if (written == 0) {
        *reason = Reason(QStringLiteral("the recording holds no picture that can be written"));
        return false;
    }
    return true;
}

} // namespace

bool ConvertInPlace(const QString& partialPath, QString* finalPath, QString* reason)
{
    const QString suffix = QFileInfo(*finalPath).suffix().toLower();
    const bool container = suffix == QLatin1String("mp4") || suffix == QLatin1String("avi");
    const bool raw = suffix == QLatin1String("h264") || suffix == QLatin1String("h265");
    if (!container && !raw)
        return true;
    {
        QFile in(partialPath);
        // A partial file that cannot be read is left to the move into place, which tells why.
        if (!in.open(QIODevice::ReadOnly) || !StartsWithFrameHeader(in))
            return true;
    }
    // The device's stream moves aside under a name that the next start removes as a partial file of
    // an ended process, should this one end meanwhile; the written file takes the partial name.
    const QString source = SourceName(partialPath);
    if (std::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(source).constData()) != 0) {
        *reason = Reason(SystemText(errno));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = Reason(in.errorString());
        QFile::remove(source);
        return false;
    }
    mediaframe::MediaCodec codec = mediaframe::MediaCodec::Unknown;
    const bool ok = container ? WriteContainer(in, partialPath, suffix, reason)
                              : WriteRaw(in, partialPath, &codec, reason);
    in.close();
    QFile::remove(source);
    if (!ok) {
        QFile::remove(partialPath);
        return false;
    }
    if (codec == mediaframe::MediaCodec::H265)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h265"));
    else if (codec == mediaframe::MediaCodec::H264)
        *finalPath = WithSuffix(*finalPath, QStringLiteral("h264"));
    return true;
}

} // namespace DownloadConversion
