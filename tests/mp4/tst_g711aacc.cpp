// The A-law to AAC converter: its table against libavcodec's A-law decoder, its framing, its
// refusals, and AAC that libavcodec decodes back to the tone that went in; and codecs lent to MP4
// writers one after another.
#include "CMp4Writer.h"
#include "CPacketManager.h"
#include "StreamFixture.h"
#include "TestPaths.h"
#include "g711aToAcc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

using namespace mp4test;

namespace {

// Copies each AAC frame the converter hands to its sink into frames, so the tests can inspect
// every frame after the Encode call that produced it has returned.
struct Collected {
    std::vector<std::vector<uint8_t>> frames;
    g711aToAcc::FrameSink sink()
    {
        // The lambda captures this, so the Collected object must outlive every Encode call that is
        // given this sink.
        return [this](const unsigned char* aac, int size) { frames.emplace_back(aac, aac + size); };
    }
};

// Decodes 16-bit samples with one of libavcodec's decoders (extradata optional).
std::vector<float> decode(AVCodecID id, const std::vector<std::vector<uint8_t>>& packets,
                          const AVCodecContext* encoder = nullptr)
{
    // Returns the decoded samples as floats, with 16-bit output scaled into [-1, 1). It returns an
    // empty vector if the decoder will not open, so a caller's size check fails instead of
    // crashing.
    std::vector<float> out;
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // 8 kHz mono is set up front because the A-law decoder takes its rate and layout from the
    // context; the AAC decoder gets them from the extradata.
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (encoder && encoder->extradata_size > 0) {
        // libavcodec expects extradata to be zero-padded by AV_INPUT_BUFFER_PADDING_SIZE bytes;
        // the context frees this buffer in avcodec_free_context.
        ctx->extradata =
            static_cast<uint8_t*>(av_mallocz(size_t(encoder->extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
        memcpy(ctx->extradata, encoder->extradata, size_t(encoder->extradata_size));
        ctx->extradata_size = encoder->extradata_size;
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& p : packets) {
        av_new_packet(pkt, int(p.size()));
        memcpy(pkt->data, p.data(), p.size());
        // On a refused packet the loop stops, and the packet's data is still freed by
        // av_packet_free below.
        if (avcodec_send_packet(ctx, pkt) < 0)
            break;
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            // Only data[0] is read, which covers mono in both the packed S16 form (A-law decoder)
            // and the planar float form (AAC decoder).
            for (int i = 0; i < frame->nb_samples; ++i) {
                if (frame->format == AV_SAMPLE_FMT_S16)
                    out.push_back(reinterpret_cast<const int16_t*>(frame->data[0])[i] / 32768.0f);
                else
                    out.push_back(reinterpret_cast<const float*>(frame->data[0])[i]);
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

double rms(const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        sum += double(v[i]) * v[i];
    // When to is not past from, it returns 0 rather than dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

} // namespace

// out is one frame-sized buffer shared by every test, large enough for the biggest AAC frame the
// converter can write.
class TstG711aAcc : public QObject {
    Q_OBJECT

    unsigned char out[g711aToAcc::kMaxAacFrameBytes];

private slots:
    // This keeps encoder and decoder log chatter out of the test output, while errors still show.
    void initTestCase() { av_log_set_level(AV_LOG_ERROR); }

    void tableMatchesTheStandard()
    {
        // Each pair differs only in its top bit and gives the same magnitude with opposite sign,
        // for example 0xD5 gives 8 and 0x55 gives -8.
        QCOMPARE(g711aToAcc::ALawToLinear(0xD5), short(8));
        QCOMPARE(g711aToAcc::ALawToLinear(0x55), short(-8));
        QCOMPARE(g711aToAcc::ALawToLinear(0xAA), short(32256));
        QCOMPARE(g711aToAcc::ALawToLinear(0x2A), short(-32256));
        // Every byte against libavcodec's decoder.
        std::vector<uint8_t> all(256);
        for (int i = 0; i < 256; ++i)
            all[size_t(i)] = uint8_t(i);
        // All 256 codes are sent in one packet. One sample comes back per byte, and each reference
        // float is scaled back by 32768 and rounded to compare as a short.
        const std::vector<float> ref = decode(AV_CODEC_ID_PCM_ALAW, {all});
        QCOMPARE(ref.size(), size_t(256));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(g711aToAcc::ALawToLinear(uint8_t(i))), int(std::lround(ref[size_t(i)] * 32768.0f)));
    }

    void expansionChecksItsArguments()
    {
        short pcm[4];
        const unsigned char in[4] = {0xD5, 0x55, 0xAA, 0x2A};
        int capacity = sizeof pcm;
        // The capacity is counted in bytes. Null buffers and a zero length give -1, while 4
        // samples need 8 bytes, so a capacity of 7 gives -2 and a capacity of 8 returns the 8
        // bytes written.
        QCOMPARE(g711aToAcc::G711aToPcm(nullptr, &capacity, in, 4), -1);
        QCOMPARE(g711aToAcc::G711aToPcm(pcm, &capacity, nullptr, 4), -1);
        QCOMPARE(g711aToAcc::G711aToPcm(pcm, &capacity, in, 0), -1);
        capacity = 7;
        QCOMPARE(g711aToAcc::G711aToPcm(pcm, &capacity, in, 4), -2);
        capacity = 8;
        QCOMPARE(g711aToAcc::G711aToPcm(pcm, &capacity, in, 4), 8);
        QCOMPARE(pcm[3], short(-32256));
    }

    void refusesWhatItCannotTake()
    {
        // 1921 bytes is one more than the largest block Encode accepts, which is 1920.
        std::vector<uint8_t> block(1921, 0xD5);
        g711aToAcc idle;
        // Encode refuses before Init has made an encoder.
        QCOMPARE(idle.Encode(block.data(), 160, out, false, nullptr), int(g711aToAcc::kRefused)); // no Init

        g711aToAcc c;
        QVERIFY(c.Init(true));
        QCOMPARE(c.Encode(block.data(), 1921, out, false, nullptr), int(g711aToAcc::kRefused));
        QCOMPARE(c.Encode(block.data(), -2, out, true, nullptr), int(g711aToAcc::kRefused));
        QCOMPARE(c.Encode(block.data(), 0, out, false, nullptr), int(g711aToAcc::kRefused));
        QCOMPARE(c.Encode(nullptr, 160, out, false, nullptr), int(g711aToAcc::kRefused));
        // Refused calls buffer nothing.
        QCOMPARE(c.PendingBytes(), 0);
        // 1920 passes the check; raw PCM bytes are taken as they are.
        QCOMPARE(c.Encode(block.data(), 320, out, true, nullptr), int(g711aToAcc::kCollected));
        QCOMPARE(c.PendingBytes(), 320);
        // 1920 A-law bytes add 3840 PCM bytes to the 320 pending, which makes 4160, so at least
        // one 2048-byte frame completes in this call.
        QVERIFY(c.Encode(block.data(), 1920, out, false, nullptr) != int(g711aToAcc::kRefused));
        c.Release();
        QCOMPARE(c.Encode(block.data(), 160, out, false, nullptr), int(g711aToAcc::kRefused));
    }

    void framing_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("rawPcm");
        QTest::newRow("A-law 160") << 160 << false;
        QTest::newRow("A-law 1024") << 1024 << false;
        QTest::newRow("A-law 1920") << 1920 << false;
        // A block of 7 divides no frame evenly, so frames complete partway through a block.
        QTest::newRow("A-law 7") << 7 << false;
        QTest::newRow("PCM16 320") << 320 << true;
        QTest::newRow("PCM16 1920") << 1920 << true;
    }

    // Every complete frame is encoded in the call that completes it; nothing piles up.
    void framing()
    {
        QFETCH(int, block);
        QFETCH(bool, rawPcm);
        // The tone has 24000 samples: 24000 A-law bytes or 48000 raw PCM bytes.
        const std::vector<int16_t> tone = Tone(24000);
        std::vector<uint8_t> input =
            rawPcm ? std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(tone.data()),
                                          reinterpret_cast<const uint8_t*>(tone.data()) + tone.size() * 2)
                   : ToALaw(tone);
        g711aToAcc c;
        QVERIFY(c.Init(true));
        Collected got;
        long long pcmBytes = 0;
        int framesDone = 0;
        // Only whole blocks are fed; a short tail is left out.
        for (size_t at = 0; at + size_t(block) <= input.size(); at += size_t(block)) {
            const int r = c.Encode(input.data() + at, block, out, rawPcm, got.sink());
            pcmBytes += rawPcm ? block : 2 * block;
            // A frame is 2048 PCM bytes, that is 1024 16-bit samples. With A-law blocks of 1920,
            // the first call gives 3840 bytes, so 1 frame completes and 1792 bytes are pending;
            // the second brings 7680 bytes in total, so 2 more frames complete.
            const int completed = int(pcmBytes / 2048) - framesDone;
            framesDone += completed;
            QCOMPARE(c.PendingBytes(), int(pcmBytes % 2048));
            if (completed == 0)
                QCOMPARE(r, int(g711aToAcc::kCollected));
            else
                QVERIFY(r >= 0 && r != int(g711aToAcc::kCollected) && r != int(g711aToAcc::kRefused));
        }
        // The encoder keeps one frame back; every other completed frame came out.
        QCOMPARE(int(got.frames.size()), framesDone - 1);
        for (const auto& f : got.frames)
            QVERIFY(f.size() > 2 && f.size() <= size_t(g711aToAcc::kMaxAacFrameBytes));
    }

    void seventhBlockOf160CompletesTheFirstFrame()
    {
        // The test uses 13 blocks of 160 A-law bytes, each expanding to 320 PCM bytes.
        const std::vector<uint8_t> alaw = ToALaw(Tone(160 * 13));
        g711aToAcc c;
        QVERIFY(c.Init(true));
        Collected got;
        for (int i = 0; i < 6; ++i)
            QCOMPARE(c.Encode(alaw.data() + 160 * i, 160, out, false, got.sink()),
                     int(g711aToAcc::kCollected));
        // Six blocks make 6 × 320 = 1920 PCM bytes, which is 128 short of a frame.
        QCOMPARE(c.PendingBytes(), 1920);
        // 128 bytes complete the frame; 192 are kept. The encoder gives nothing for its first frame.
        QCOMPARE(c.Encode(alaw.data() + 960, 160, out, false, got.sink()), 0);
        QCOMPARE(c.PendingBytes(), 192);
        QVERIFY(got.frames.empty());
        for (int i = 7; i < 13; ++i)
            c.Encode(alaw.data() + 160 * i, 160, out, false, got.sink());
        QCOMPARE(got.frames.size(), size_t(1));
    }

    // What comes out is AAC-LC that decodes back to the tone that went in.
    void decodesBackToTheTone()
    {
        // The test uses three seconds at 8 kHz.
        const std::vector<int16_t> tone = Tone(8000 * 3);
        const std::vector<uint8_t> alaw = ToALaw(tone);
        g711aToAcc c;
        QVERIFY(c.Init(true));
        QCOMPARE(c.Encoder()->profile, int(FF_PROFILE_AAC_LOW));
        QCOMPARE(c.Encoder()->sample_rate, 8000);
        QCOMPARE(c.Encoder()->ch_layout.nb_channels, 1);
        QVERIFY(c.Encoder()->extradata_size >= 2);
        Collected got;
        // 24000 A-law bytes go in as 30 blocks of 800.
        for (size_t at = 0; at + 800 <= alaw.size(); at += 800)
            c.Encode(alaw.data() + at, 800, out, false, got.sink());
        // The encoder's extradata gives the decoder its configuration.
        const std::vector<float> decoded = decode(AV_CODEC_ID_AAC, got.frames, c.Encoder());
        // Each AAC-LC frame decodes to 1024 samples.
        QCOMPARE(decoded.size(), got.frames.size() * 1024);
        // The tone's level is 8000 / 32768 / sqrt(2); skip the encoder's start.
        const double level = rms(decoded, 2048, decoded.size());
        QVERIFY2(std::fabs(level - 0.1726) < 0.03, qPrintable(QString::number(level)));
    }

    void releaseGivesThePacketBack()
    {
        infra::CPacketManagerImp& pool = infra::CPacketManagerImp::GetInstance();
        // The free-block text serves as a fingerprint of the process pool; if it is equal after
        // use, every block went back and merged.
        const std::string before = pool.FreeBlocksText();
        {
            g711aToAcc c;
            QVERIFY(c.Init(true));
            // Init takes a block from the process pool, so the free lists change.
            QVERIFY(pool.FreeBlocksText() != before);
            c.Release();
            QCOMPARE(pool.FreeBlocksText(), before);
            // The second Init is left for the destructor to release.
            QVERIFY(c.Init(true));
        } // the destructor releases too
        QCOMPARE(pool.FreeBlocksText(), before);
    }

    // With the pool used up the converter is not set up and refuses every block.
    void noPacketNoEncoder()
    {
        infra::CPacketManager& pool = infra::CPacketManager::GetInstance();
        std::vector<infra::CPacket*> taken;
        // Every 8 KB packet the pool will give is taken.
        while (infra::CPacket* p = pool.GetPacket(8192))
            taken.push_back(p);
        QVERIFY(!taken.empty());
        g711aToAcc c;
        // With no packet to be had, Init fails and the converter never becomes ready.
        QVERIFY(!c.Init(true));
        QVERIFY(!c.IsReady());
        const uint8_t block[160] = {};
        QCOMPARE(c.Encode(block, 160, out, false, nullptr), int(g711aToAcc::kRefused));
        for (infra::CPacket* p : taken)
            QCOMPARE(p->Release(), 0);
        QVERIFY(c.Init(true));
    }

    // One set of codecs lent to writers in turn (the AAC encoder and the key-frame check made once):
    // every file decodes cleanly, with its audio, and a key frame whose parameter sets the
    // decoder refuses starts no file, also after good ones and before the next.
    void lentCodecsServeFilesInTurn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        EncodedVideo h264, h265;
        std::string error;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 320, 240, 20, 10, h264, &error), error.c_str());
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_HEVC, 320, 240, 20, 10, h265, &error), error.c_str());
        const std::vector<uint8_t> alaw = ToALaw(Tone(8000));
        QFile seed((TestPaths::TestSourceDir() + QStringLiteral("/"
                                                                "corpus_writer/hevc_sps_hostile")));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        // The seed file's first byte belongs to the fuzz target, not to the stream.
        const QByteArray hostile = seed.readAll().mid(1); // without the fuzz target's first byte
        Mp4Codecs codecs;
        int n = 0;
        // A good H.264 file comes after the refused frame, to show that the shared codecs still
        // work after a refusal.
        const EncodedVideo* const videos[] = {&h264, &h265, nullptr, &h264}; // nullptr: the refused frame
        for (const EncodedVideo* video : videos) {
            const QString file = dir.filePath(QStringLiteral("lent%1.mp4").arg(n++));
            // Every writer is given the same Mp4Codecs.
            CMp4Writer* w = CMp4Writer::Start(file.toUtf8().constData(), &codecs);
            QVERIFY(w);
            if (!video) {
                w->WriteStream(hostile.constData(), int(hostile.size()));
                w->Close();
                // A file whose key frame is refused is not left on disk after Close.
                QVERIFY(!QFile::exists(file));
                continue;
            }
            // The stream interleaves video at 25 with 160-byte A-law blocks.
            const std::vector<uint8_t> stream = BuildStream(*video, 25, alaw, 160);
            QCOMPARE(w->WriteStream(stream.data(), int(stream.size())), 0);
            QCOMPARE(w->Close(), 0);
            // An empty string means the file decodes without errors.
            QCOMPARE(QString::fromStdString(DecodeErrors(file.toStdString())), QString());
            const QString probe = QString::fromStdString(ProbeJson(file.toStdString()));
            QVERIFY2(probe.contains(QStringLiteral("\"codec_name\": \"aac\"")), qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(TstG711aAcc)
#include "tst_g711aacc.moc"
