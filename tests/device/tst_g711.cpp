// The G.711 encoders against libavcodec's pcm_alaw / pcm_mulaw decoders, and the talk frames the talk
// session builds from captured blocks (layout, codecs, and blocks larger than the frame buffer).
#include <QtTest>
#include <vector>

#include "G711.h"
#include "TalkSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The 16-bit sample libavcodec decodes each of the 256 codes to.
std::vector<int16_t> DecodeAll(AVCodecID id)
{
    std::vector<int16_t> out;
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    // An empty result stands for every failure here: no decoder, no context, a failed open, send
    // or receive, or a frame that is not 256 signed 16-bit samples. agreesWithLibavcodec catches
    // it by checking the size against 256.
    if (!ctx)
        return out;
    // The PCM decoders need a rate and a channel layout before avcodec_open2. With one mono
    // channel, each input byte decodes to one sample, so the 256-byte packet yields exactly 256
    // samples.
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, 256) == 0) {
        // Packet byte i holds code i, so out[i] is the decoded value of code i and the vector can
        // be indexed by code.
        for (int i = 0; i < 256; ++i)
            packet->data[i] = static_cast<uint8_t>(i);
        if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, frame) == 0 &&
            frame->format == AV_SAMPLE_FMT_S16 && frame->nb_samples == 256) {
            const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
            out.assign(s, s + 256);
        }
    }
    // This cleanup runs on success and failure alike once ctx exists. The av_*_free calls accept
    // pointers left null by a failed allocation.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return out;
}

struct SentFrame {
    QByteArray bytes;
};

// Runs EncodeFrames on a buffer of exactly kFrameBytes followed by guard bytes, collecting the frames.
QList<QByteArray> Encode(int format, int bits, const QByteArray& block, bool* guardsIntact)
{
    // EncodeFrames gets only the buffer's start, while 64 guard bytes of 0xEE follow kFrameBytes.
    // A guard byte that is no longer 0xEE means a frame was written past the buffer.
    std::vector<uint8_t> buffer(TalkSession::kFrameBytes + 64, 0xEE);
    QList<QByteArray> frames;
    TalkSession::EncodeFrames(format, bits, reinterpret_cast<const uint8_t*>(block.constData()),
                              static_cast<int>(block.size()), buffer.data(), [&](const uint8_t* f, int n) {
                                  frames << QByteArray(reinterpret_cast<const char*>(f), n);
                                  // Returning 1 accepts every frame. aRefusedFrameStopsTheBlock
                                  // returns 0 instead, to show that a refusal ends the block.
                                  return 1;
                              });
    *guardsIntact = std::all_of(buffer.begin() + TalkSession::kFrameBytes, buffer.end(),
                                [](uint8_t b) { return b == 0xEE; });
    return frames;
}

QByteArray Ramp(int bytes)
{
    QByteArray b(bytes, 0);
    // Since 7 is odd, i * 7 runs through all 256 byte values before repeating. Neighbouring bytes
    // therefore differ, and a payload read from the wrong offset fails the comparison.
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<char>(i * 7);
    return b;
}

} // namespace

class TestG711 : public QObject {
    Q_OBJECT

private slots:
    void edgeSamples_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("alaw");
        QTest::addColumn<int>("mulaw");
        // The rows cover zero, minus one and both int16_t extremes, where sign handling and
        // clipping are most likely to go wrong.
        QTest::newRow("0") << 0 << 0xD5 << 0xFF;
        QTest::newRow("-1") << -1 << 0x55 << 0x7F;
        QTest::newRow("32767") << 32767 << 0xAA << 0x80;
        QTest::newRow("-32768") << -32768 << 0x2A << 0x00;
    }
    void edgeSamples()
    {
        QFETCH(int, sample);
        QFETCH(int, alaw);
        QFETCH(int, mulaw);
        QCOMPARE(int(G711AlawSample(int16_t(sample))), alaw);
        QCOMPARE(int(G711MulawSample(int16_t(sample))), mulaw);
    }

    // Every code libavcodec decodes encodes back to itself, and every sample lands on the code whose
    // decoded value is nearest within the segment's step: the two tables are the decoders' inverse.
    void agreesWithLibavcodec_data()
    {
        QTest::addColumn<bool>("alaw");
        QTest::newRow("A-law") << true;
        QTest::newRow("mu-law") << false;
    }
    void agreesWithLibavcodec()
    {
        QFETCH(bool, alaw);
        const std::vector<int16_t> decoded = DecodeAll(alaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW);
        QCOMPARE(int(decoded.size()), 256);
        auto encode = [alaw](int16_t s) { return alaw ? G711AlawSample(s) : G711MulawSample(s); };
        for (int code = 0; code < 256; ++code) {
            // mu-law has two codes for zero (0x7F and 0xFF); both decode to 0, which encodes as 0xFF.
            if (!alaw && code == 0x7F)
                continue;
            QCOMPARE(int(encode(decoded[code])), code);
        }
        // previous starts at INT_MIN so the first sample passes. Walking every int16_t value in
        // order then checks that the reconstructed value never decreases.
        int previous = INT_MIN;
        for (int x = -32768; x <= 32767; ++x) {
            const int back = decoded[encode(int16_t(x))];
            QVERIFY2(back >= previous, qPrintable(QString::number(x))); // monotonic quantiser
            previous = back;
            const int magnitude = std::abs(x);
            // The allowed error grows as the segments widen. For x = 1000, A-law allows max(32, 62
            // & ~31) = 32 and mu-law allows (1000 + 132) >> 4 = 70. For x = 20000, A-law allows
            // 1250 & ~31 = 1248.
            const int step =
                alaw ? std::max(32, (magnitude >> 4) & ~31) : std::max(8, (magnitude + 132) >> 4);
            QVERIFY2(std::abs(back - x) <= step, qPrintable(QStringLiteral("%1 -> %2").arg(x).arg(back)));
        }
    }

    void blockEncoders()
    {
        const int16_t samples[3] = {0, -1, 32767};
        // out[3] holds 0x33 as a marker. Neither the two-sample A-law call nor the three-sample
        // mu-law call may overwrite it.
        uint8_t out[4] = {0, 0, 0, 0x33};
        int count = -1;
        // Five bytes hold two whole 16-bit samples. The call returns 1 and reports the number of
        // codes written through count.
        QCOMPARE(G711AlawEncode(reinterpret_cast<const uint8_t*>(samples), out, 5, &count), 1);
        QCOMPARE(count, 2); // the odd byte is not a sample
        QCOMPARE(out[0], uint8_t(0xD5));
        QCOMPARE(out[1], uint8_t(0x55));
        QCOMPARE(out[2], uint8_t(0));
        // Six bytes give three codes, overwriting out[0..2]. 32767 encodes to 0x80, and out[3]
        // keeps its marker.
        QCOMPARE(G711MulawEncode(reinterpret_cast<const uint8_t*>(samples), out, 6, &count), 1);
        QCOMPARE(count, 3);
        QCOMPARE(out[2], uint8_t(0x80));
        QCOMPARE(out[3], uint8_t(0x33));
        // A null input and a negative length both return 0.
        QCOMPARE(G711MulawEncode(nullptr, out, 6, &count), 0);
        QCOMPARE(G711AlawEncode(reinterpret_cast<const uint8_t*>(samples), out, -2, &count), 0);
    }

    // Frame layout: header, codec, payload; blocks whose payload would not fit the 4096-byte buffer
    // go out as several frames, cut at sample boundaries, and nothing is written past the buffer.
    void talkFrames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QList<int>>("payloads");
        // codec is the byte expected at offset 4, and payloads lists each frame's payload size.
        // G.711 halves the block (960 bytes give 480 codes), while raw formats keep one byte per
        // input byte.
        QTest::newRow("A-law 960") << 2 << 16 << 960 << 14 << QList<int>{480};
        QTest::newRow("mu-law 320") << 4 << 16 << 320 << 10 << QList<int>{160};
        QTest::newRow("raw 16-bit 1024") << 1 << 16 << 1024 << 12 << QList<int>{1024};
        QTest::newRow("raw 8-bit 1024") << 0 << 8 << 1024 << 7 << QList<int>{1024};
        // A 4096-byte buffer minus the 8-byte header leaves 4088 payload bytes, so 4088 + 4088 +
        // 1824 = 10000. The A-law row's 20000 bytes are 10000 samples, split into the same three
        // frames.
        QTest::newRow("raw over the buffer") << 0 << 16 << 10000 << 12 << QList<int>{4088, 4088, 1824};
        QTest::newRow("raw exactly one frame") << 1 << 8 << 4088 << 7 << QList<int>{4088};
        QTest::newRow("A-law over the buffer") << 2 << 16 << 20000 << 14 << QList<int>{4088, 4088, 1824};
        // The odd last byte is not a whole sample, so 321 bytes give 160 codes.
        QTest::newRow("mu-law odd bytes") << 4 << 16 << 321 << 10 << QList<int>{160};
        // A negative codec marks an unsupported format. It is expected to produce one frame of -8
        // + 8 = 0 bytes.
        QTest::newRow("format 3") << 3 << 16 << 320 << -1 << QList<int>{-8};
        QTest::newRow("unknown format") << 9 << 16 << 1024 << -1 << QList<int>{-8};
    }
    void talkFrames()
    {
        QFETCH(int, format);
        QFETCH(int, bits);
        QFETCH(int, blockBytes);
        QFETCH(int, codec);
        QFETCH(QList<int>, payloads);
        const QByteArray block = Ramp(blockBytes);
        bool guards = false;
        const QList<QByteArray> frames = Encode(format, bits, block, &guards);
        QVERIFY(guards);
        QCOMPARE(frames.size(), payloads.size());
        int at = 0;
        for (int i = 0; i < frames.size(); ++i) {
            const QByteArray& f = frames[i];
            QCOMPARE(f.size(), payloads[i] + 8);
            if (codec < 0)
                continue; // one empty send
            // The header is four fixed bytes, then the codec byte, then the value 2, then the
            // payload length in little-endian order.
            QCOMPARE(f.left(4), QByteArray("\x00\x00\x01\xF0", 4));
            QCOMPARE(int(uint8_t(f[4])), codec);
            QCOMPARE(int(f[5]), 2);
            QCOMPARE(int(uint8_t(f[6]) | (uint8_t(f[7]) << 8)), payloads[i]);
            for (int k = 0; k < payloads[i]; ++k) {
                const uint8_t got = uint8_t(f[8 + k]);
                // In raw formats each payload byte is the input byte plus 128 with wraparound,
                // whatever bits says. The G.711 formats read each sample little-endian from two
                // input bytes.
                if (format == 0 || format == 1) {
                    QCOMPARE(got, uint8_t(uint8_t(block[at + k]) + 128));
                } else {
                    const int16_t s =
                        int16_t(uint8_t(block[at + 2 * k]) | (uint8_t(block[at + 2 * k + 1]) << 8));
                    QCOMPARE(got, format == 2 ? G711AlawSample(s) : G711MulawSample(s));
                }
            }
            // at advances by the input bytes consumed: the payload size for raw formats, and two
            // bytes per code for G.711.
            at += (format == 0 || format == 1) ? payloads[i] : 2 * payloads[i];
        }
    }

    void a960ByteBlockIsA488ByteFrame()
    {
        bool guards = false;
        const QList<QByteArray> frames = Encode(2, 16, Ramp(960), &guards);
        QCOMPARE(frames.size(), 1);
        // 960 bytes give 480 codes; 480 + 8 = 488, and 480 = 0x01E0 is stored low byte first.
        QCOMPARE(frames[0].size(), 488);
        QCOMPARE(uint8_t(frames[0][6]), uint8_t(0xE0));
        QCOMPARE(uint8_t(frames[0][7]), uint8_t(0x01));
    }

    void aRefusedFrameStopsTheBlock()
    {
        // There are no guard bytes here. The 20000-byte raw block would need five 4088-byte
        // frames, but the callback refuses the first one.
        std::vector<uint8_t> buffer(TalkSession::kFrameBytes);
        const QByteArray block = Ramp(20000);
        int calls = 0;
        const int result =
            TalkSession::EncodeFrames(0, 16, reinterpret_cast<const uint8_t*>(block.constData()), 20000,
                                      buffer.data(), [&](const uint8_t*, int) {
                                          ++calls;
                                          return 0;
                                      });
        // The refusal is passed back as the result, and EncodeFrames makes no further calls.
        QCOMPARE(result, 0);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestG711)
#include "tst_g711.moc"
