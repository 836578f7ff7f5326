#pragma once
// Encoded loops that the simulated streams repeat: generated test pictures encoded once with libavcodec
// (libx264 / libx265, no B-frames, a key frame every second), and a G.711 A-law tone. Encoding happens
// on first request of a (codec, size) and is shared by every stream of that kind, so serving many
// channels costs only the copying of bytes.
//
// Two pictures (ClipPicture):
//  - Bars: scrolling colour bars, a moving square and a binary frame counter, drawn here and encoded at
//    the fastest setting; tests read them back. Nearly static, so it codes to little and decodes fast.
//  - Motion: what a camera's stream costs a decoder. The ffmpeg tool's moving testsrc2 with temporal
//    sensor noise (read from the tool as raw I420), encoded with CABAC and the loop filter at a camera's
//    bit rate (1.5 Mbit/s at D1, 4 Mbit/s at 1080p). Needs the ffmpeg tool on the PATH.
//
// Pictures (the files of picture records) are that test picture with a time on it, as JPEG.
//
// Used from devsim's one thread; a clip never changes once made.

#include <QByteArray>
#include <QSize>
#include <QVector>

#include <map>
#include <memory>
#include <tuple>

struct ClipFrame {
    QByteArray data; // Annex-B access unit (video) or one block of samples (audio)
    bool key = false;
};

struct Clip {
    int codec = 0; // mediaframe::MediaCodec
    QSize size;    // video only
    int fps = 25;  // frames per second (audio: blocks per second)
    QVector<ClipFrame> frames;
    qint64 totalBytes = 0; // of one loop

    qint64 bytesPerSecond() const { return frames.isEmpty() ? 0 : totalBytes * fps / frames.size(); }
};

enum class ClipPicture { Bars, Motion };

class ClipLibrary {
public:
    ClipLibrary(int fps, int seconds, ClipPicture picture = ClipPicture::Bars)
        : m_fps(fps), m_seconds(seconds), m_picture(picture)
    {
    }

    // A video loop; null when the encoder is missing or fails (the reason is printed).
    const Clip* video(bool h265, QSize size);
    // 40 ms blocks of 8 kHz G.711 A-law.
    const Clip* audio();
    // A picture file of a channel of this size: the first picture of the Bars loop with the local time
    // of t (time_t, "yyyy-MM-dd hh:mm:ss") drawn along its bottom, as a baseline JPEG (libavcodec's
    // MJPEG encoder). Empty when the encoder is missing or fails (the reason is printed).
    QByteArray picture(QSize size, qint64 t);
    // The size of such a picture of this size (the time on it changes it by a few per cent); 0 when none
    // can be made.
    qint64 pictureBytes(QSize size);

private:
    int m_fps;
    int m_seconds;
    ClipPicture m_picture;
    std::map<std::tuple<bool, int, int>, std::unique_ptr<Clip>> m_video;
    std::unique_ptr<Clip> m_audio;
    std::map<std::pair<int, int>, qint64> m_pictureBytes;
};
