// libLinkwright driven directly against devsim (and, for damaged input, against a hand-made device).

#include "CallbackWaiter.h"
#include "DevsimProcess.h"
#include "FileSizeLimit.h"
#include "Linkwright.h"
#include "LwWire.h"
#include "MediaFrame.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Collects live frames for the stream tests. The callback changes it through update, and the test
// body reads it under m. count and firstKey cover every frame delivered, while frames and types
// keep copies of only the first 60, so a long wait cannot grow memory without bound.
struct FrameLog : Waiter {
    std::vector<std::vector<uint8_t>> frames; // whole frames of the shared format
    std::vector<int> types;
    int count = 0;
    // Stays -1 until the first key frame arrives. Waits compare count against it to know how many
    // frames have come since that key frame.
    int firstKey = -1; // index of the first key frame
};

// Runs on the library's thread for each live frame and always returns 1. For example, if frames 0
// to 2 are not key frames and frame 3 is, firstKey becomes 3 while count goes on rising with each
// later frame.
int onLiveFrame(int, LW_FRAME_DESC* d, void* user)
{
    auto* log = static_cast<FrameLog*>(user);
    log->update([&] {
        // Only the first key frame's index is kept, because once firstKey is 0 or more this test
        // fails for every later key frame.
        if (d->keyFrame && log->firstKey < 0)
            log->firstKey = log->count;
        ++log->count;
        // Past the 60th frame only count (and firstKey) still change; the frame bytes and their
        // dataType are no longer copied.
        if (log->frames.size() < 60) {
            log->frames.emplace_back(d->data, d->data + d->length);
            log->types.push_back(d->dataType);
        }
    });
    return 1;
}

// Decodes video frames of the shared format with libavcodec; returns the size of the first picture.
QSize decodeFirstPicture(const std::vector<std::vector<uint8_t>>& frames, bool h265)
{
    // The h265 flag chooses the HEVC or the H.264 decoder. Frames are whole frames of the shared
    // format, header included, which is why each is parsed below before its payload is handed
    // over.
    const AVCodec* codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* pic = av_frame_alloc();
    QSize size;
    for (const auto& f : frames) {
        mediaframe::FrameHeader h;
        // Frames whose header does not parse, and audio frames, are skipped. A mixed live capture
        // of video and G.711 frames can therefore be passed as it is.
        if (mediaframe::readHeader(f.data(), f.size(), &h) != mediaframe::HeaderError::None ||
            !mediaframe::isVideo(h.codec))
            continue;
        // The packet holds only the payload: the kHeaderSize bytes of the frame header are
        // skipped, and payloadLen bytes are copied.
        av_new_packet(pkt, int(h.payloadLen));
        memcpy(pkt->data, f.data() + mediaframe::kHeaderSize, h.payloadLen);
        // A decoder may take several packets before it gives out a picture, so a failed send or
        // receive just moves on to the next frame. The loop stops at the first picture.
        if (avcodec_send_packet(ctx, pkt) == 0 && avcodec_receive_frame(ctx, pic) == 0) {
            size = QSize(pic->width, pic->height);
            // The packet is unreferenced on both paths so that av_new_packet can fill it again for
            // the next frame.
            av_packet_unref(pkt);
            break;
        }
        av_packet_unref(pkt);
    }
    // When no frame decodes, size stays an empty QSize, which then fails the caller's comparison
    // with the expected size.
    av_frame_free(&pic);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return size;
}

// Decodes a JPEG file with libavcodec: the picture's size (empty when it does not decode) and, in luma,
// the share of bright and of dark dots along its bottom tenth, where the time is written.
struct JpegPicture {
    // Empty when the file does not decode; both shares then stay 0.
    QSize size;
    double brightShare = 0;
    double darkShare = 0;
};
// The whole file goes to the MJPEG decoder as a single packet; nothing is parsed beforehand.
JpegPicture decodeJpeg(const QByteArray& file)
{
    JpegPicture out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* pic = av_frame_alloc();
    av_new_packet(pkt, int(file.size()));
    memcpy(pkt->data, file.constData(), size_t(file.size()));
    if (avcodec_send_packet(ctx, pkt) == 0 && avcodec_receive_frame(ctx, pic) == 0) {
        out.size = QSize(pic->width, pic->height);
        int bright = 0, dark = 0, all = 0;
        // Only the bottom tenth is scanned. For a 160×120 picture that is rows 108 to 119, so 12 ×
        // 160 = 1920 samples. Rows are addressed through linesize because a row in memory can be
        // wider than the picture.
        for (int y = pic->height * 9 / 10; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x, ++all) {
                const int luma = pic->data[0][y * pic->linesize[0] + x];
                // Luma above 200 counts as bright and below 50 as dark; values in between count
                // only toward all.
                bright += luma > 200 ? 1 : 0;
                dark += luma < 50 ? 1 : 0;
            }
        // all is zero only when the picture has no width or no rows in its bottom tenth; the
        // shares then stay 0 rather than dividing by zero.
        out.brightShare = all ? double(bright) / all : 0;
        out.darkShare = all ? double(dark) / all : 0;
    }
    av_packet_free(&pkt);
    av_frame_free(&pic);
    avcodec_free_context(&ctx);
    return out;
}

// Shared by playback and download tests: positions keeps each (total, current) pair in arrival
// order, frames counts playback data blocks, and ended marks the -1 end report.
struct PosLog : Waiter {
    std::vector<std::pair<int, int>> positions;
    int frames = 0;
    bool ended = false;
};

// Used for both playback positions and download progress. ended is set only for exactly -1; the
// download test reads values below -1 as failures, and those leave ended false.
void onPos(int, int total, int current, void* user)
{
    auto* log = static_cast<PosLog*>(user);
    log->update([&] {
        log->positions.emplace_back(total, current);
        if (current == -1)
            log->ended = true;
    });
}

// Counts playback data blocks without looking at their contents, and returns 1 for each.
int onPlayData(int, int, const unsigned char*, int, void* user)
{
    auto* log = static_cast<PosLog*>(user);
    log->update([&] { ++log->frames; });
    return 1;
}

// Copies the local calendar fields one by one, with no zone conversion, so a time built from the
// local date reaches the device with the same fields.
LW_TIME toLwTime(const QDateTime& t)
{
    return LW_TIME{t.date().year(), t.date().month(),  t.date().day(),
                   t.time().hour(), t.time().minute(), t.time().second()};
}

// Yesterday's recordings of channel 2 between 10:00 and 10:30 (at least one), for the download tests.
bool findMorningFiles(int h, LW_RECORD_FILE* files, int capacity)
{
    // Always looks at yesterday relative to the current date, on channel 2. recordType is left
    // zero by the value-initialization of cond.
    const QDate day = QDate::currentDate().addDays(-1);
    LW_RECORD_COND cond{};
    cond.channel = 2;
    cond.start = toLwTime(QDateTime(day, QTime(10, 0)));
    cond.end = toLwTime(QDateTime(day, QTime(10, 30)));
    int count = 0;
    // capacity is given in records and passed as bytes; for example, 4 records become 4 ×
    // sizeof(LW_RECORD_FILE). Returns true only when the call returns 1 and at least one file was
    // found. The count itself is not handed back, so callers use files[0].
    return LW_FindRecordFiles(h, &cond, files, int(sizeof(LW_RECORD_FILE)) * capacity, &count, 5000) == 1 &&
           count > 0;
}

// Turns a file time back into a QDateTime so that page boundaries and file spans can be computed
// and compared.
QDateTime fromFileTime(const LW_FILE_TIME& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

} // namespace

// Logs out when the test function ends, also after a failed check; declared after the objects its
// callbacks write to, so it is destroyed (and the callbacks stopped) before them.
struct LoginGuard {
    // A handle of 0, from a failed login, is never logged out. Tests that log out themselves get a
    // second LW_Logout here, which loginFillsDeviceInfo shows returns 0 with an invalid-handle
    // error.
    explicit LoginGuard(int handle) : h(handle) {}
    ~LoginGuard()
    {
        if (h > 0)
            LW_Logout(h);
    }
    // Lets a guard be passed straight to API calls that take a handle, and be compared with 0 in
    // checks.
    operator int() const { return h; }
    const int h;
};

// Unregisters the module-wide callbacks when a test function ends, also after a failed check.
struct CallbackReset {
    // Clears both module-wide callbacks, whichever one the test set, so that no callback stays
    // registered with a user pointer to a finished test's local log.
    ~CallbackReset()
    {
        LW_SetConnectCallback(nullptr, nullptr);
        LW_SetAlarmCallback(nullptr, nullptr);
    }
};

class TestLinkwright : public QObject {
    Q_OBJECT

private:
    // One devsim process serves the whole class. It is started in initTestCase, and control()
    // sends it commands whose answers begin with OK.
    DevsimProcess m_sim;
    // The TCP port devsim reports for its device named nvr; every login goes to it.
    int m_port = 0;

    // Logs in as admin with the configured password. out and info are optional and fall back to
    // locals. Returns the handle, or 0 when the login fails.
    int login(int* out = nullptr, LW_DEVICE_INFO* info = nullptr)
    {
        LW_DEVICE_INFO scratch{};
        int value = 0;
        return LW_Login("127.0.0.1", uint16_t(m_port), "admin", "secret", info ? info : &scratch, 0,
                        out ? out : &value, 3000, 0);
    }

private slots:
    void initTestCase()
    {
        // The values here are what later checks compare: four digital channels, two alarm inputs,
        // one alarm output, the model, firmware, build time and serial. The h265 line goes with
        // the H.265 row, which streams from channel 3.
        const QString config = DevsimProcess::singleDevice(
            QStringLiteral("nvr"),
            QStringLiteral(
                "type=nvr\ndigital=4\nalarm_in=2\nalarm_out=1\npassword=secret\nh265=3\nmodel=ZV-NMQ4\n"
                "firmware=V2.62.R10\nbuild=2017-10-11 08:09:10\nserial=NVRP2P0001\nmax_connections=8\n"));
        QVERIFY2(m_sim.start(config), qPrintable(m_sim.error()));
        m_port = m_sim.port(QStringLiteral("nvr"));
        // Set before any search, so that LW_SearchDevice in lanSearchAndNetworkSetup sends to
        // devsim's discovery port.
        LW_SetDiscoveryPort(m_sim.discoveryPort());
        // Must succeed before any test logs in; the test depends on its return value alone.
        QCOMPARE(LW_SetConnectTime(2000, 1), 1);
    }

    void cleanupTestCase()
    {
        // Called while devsim still runs, and before it is stopped, so that logins still open end
        // against a live peer.
        LW_Cleanup();
        m_sim.stop();
    }

    // Logs in, compares every device-info field with the configuration, then shows that a handle
    // is invalid after its logout.
    void loginFillsDeviceInfo()
    {
        LW_DEVICE_INFO info{};
        int out = -1;
        const int h = login(&out, &info);
        QVERIFY(h > 0);
        QCOMPARE(out, 0);
        QCOMPARE(QByteArray(info.firmwareVersion), QByteArray("V2.62.R10"));
        QCOMPARE(QByteArray(info.model), QByteArray("ZV-NMQ4"));
        QCOMPARE(info.deviceType, LW_DEVTYPE_NVR);
        QCOMPARE(info.digitalChannels, 4);
        QCOMPARE(info.analogChannels, 0);
        QCOMPARE(info.alarmInputs, 2);
        QCOMPARE(info.alarmOutputs, 1);
        QCOMPARE(info.talkChannels, 1);
        // The build date is compared as one packed number: 2017-10-11 gives 2017×10000 + 10×100 +
        // 11 = 20171011.
        QCOMPARE(info.buildYear * 10000 + info.buildMonth * 100 + info.buildDay, 20171011);
        // Packed the same way: 08:09:10 gives 8×10000 + 9×100 + 10 = 80910.
        QCOMPARE(info.buildHour * 10000 + info.buildMinute * 100 + info.buildSecond, 80910);
        QCOMPARE(LW_Logout(h), 1);
        QCOMPARE(LW_Logout(h), 0); // a handle is gone after its logout
        QCOMPARE(LW_GetLastError(), LW_ERR_INVALID_HANDLE);
    }

    // Each row names a user and password, a port (0 meaning the device's), a failure to arm in
    // devsim for its next request, and the error expected in out.
    void loginFailures_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("port"); // 0: the device's
        QTest::addColumn<QString>("failNext");
        QTest::addColumn<int>("expected");
        QTest::newRow("wrong password") << "admin"
                                        << "nope" << 0 << "" << LW_ERR_WRONG_PASSWORD;
        QTest::newRow("unknown user") << "guest"
                                      << "secret" << 0 << "" << LW_ERR_NO_SUCH_USER;
        QTest::newRow("device busy") << "admin"
                                     << "secret" << 0 << "login 7" << LW_ERR_BUSY;
        QTest::newRow("user locked") << "admin"
                                     << "secret" << 0 << "login -11303" << LW_ERR_USER_LOCKED;
        // Port 1 on loopback: the test counts on nothing accepting there, so the connect fails
        // with a network error.
        QTest::newRow("nothing listens") << "admin"
                                         << "secret" << 1 << "" << LW_ERR_NETWORK;
    }

    void loginFailures()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, port);
        QFETCH(QString, failNext);
        QFETCH(int, expected);
        // The row's failure text is sent as "fail nvr " followed by it, which arms devsim to fail
        // its next matching request. Rows with an empty text arm nothing.
        if (!failNext.isEmpty())
            QCOMPARE(m_sim.control(QStringLiteral("fail nvr ") + failNext), QStringLiteral("OK"));
        LW_DEVICE_INFO info{};
        // Starts at a value no row expects, so a pass shows the call wrote the error into out.
        int out = 12345;
        const int h = LW_Login("127.0.0.1", uint16_t(port ? port : m_port), user.toUtf8().constData(),
                               password.toUtf8().constData(), &info, 0, &out, 2000, 0);
        // A failed login returns handle 0 whatever the reason.
        QCOMPARE(h, 0);
        QCOMPARE(out, expected);
    }

    // Per the row names, kind 0 is the main stream and kind 1 the sub stream. The main stream
    // comes at 160×120 and the sub stream at 96×64.
    void liveFramesDecodeAtTheConfiguredSize_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("h265");
        QTest::addColumn<QSize>("size");
        QTest::newRow("main H.264") << 0 << 0 << false << QSize(160, 120);
        QTest::newRow("sub H.264") << 1 << 1 << false << QSize(96, 64);
        QTest::newRow("main H.265") << 3 << 0 << true << QSize(160, 120);
    }

    void liveFramesDecodeAtTheConfiguredSize()
    {
        QFETCH(int, channel);
        QFETCH(int, kind);
        QFETCH(bool, h265);
        QFETCH(QSize, size);
        FrameLog log;
        const LoginGuard h(login());
        QVERIFY(h > 0);
        LW_STREAM_REQUEST req{channel, kind, {0, 0}};
        const int s = LW_StartRealPlay(h, &req, 3000);
        QVERIFY(s > 0);
        // The callback is set only after the start returns, so frames that arrive in between never
        // reach log.
        QVERIFY(LW_SetRealDataCallback(s, onLiveFrame, &log));
        // Asked for, the key frame comes at once instead of with the clip's next loop.
        QCOMPARE(LW_MakeKeyFrame(h, channel, kind), 1);
        // Waits for a key frame and count ≥ firstKey + 4. With firstKey 7, for example, it waits
        // until count is 11: the key frame and three after it.
        QVERIFY(log.waitFor([&] { return log.firstKey >= 0 && log.count >= log.firstKey + 4; }));
        QCOMPARE(LW_RemoveRealDataCallback(s, onLiveFrame, &log), 1);
        QCOMPARE(LW_StopRealPlay(s), 1);
        // The second stop returns 0 because the first one already ended the stream's handle.
        QCOMPARE(LW_StopRealPlay(s), 0);
        std::lock_guard<std::mutex> lock(log.m);
        // types holds each frame's dataType, which is compared with the numeric value of the
        // expected codec.
        QCOMPARE(log.types.front(), int(h265 ? mediaframe::MediaCodec::H265 : mediaframe::MediaCodec::H264));
        // Frames sent before the callback was set are dropped, so decoding starts at the first key frame
        // seen (one a second).
        size_t key = 0;
        mediaframe::FrameHeader fh;
        // Walks up to the first key frame. Every frame on the way must parse and carry the row's
        // size; the frames before the key frame are checked for size only.
        for (; key < log.frames.size(); ++key) {
            QCOMPARE(mediaframe::readHeader(log.frames[key].data(), log.frames[key].size(), &fh),
                     mediaframe::HeaderError::None);
            QCOMPARE(QSize(fh.width, fh.height), size);
            if (fh.keyFrame)
                break;
        }
        QVERIFY(key < log.frames.size());
        // Builds a new vector from the key frame to the end, so the decoder's first packet is a
        // key frame.
        QCOMPARE(decodeFirstPicture({log.frames.begin() + long(key), log.frames.end()}, h265), size);
        LW_Logout(h);
    }

    void streamRefusals()
    {
        const LoginGuard h(login());
        QVERIFY(h > 0);
        // Channel 9 is beyond the four digital channels configured, so the device refuses the
        // stream.
        LW_STREAM_REQUEST missing{9, 0, {0, 0}};
        QCOMPARE(LW_StartRealPlay(h, &missing, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_CHANNEL_NOT_EXIST);
        // Arms devsim to fail the next stream open with its own code. A valid channel is then
        // refused with the error the library maps that code to.
        QCOMPARE(m_sim.control(QStringLiteral("fail nvr stream -11202")), QStringLiteral("OK"));
        LW_STREAM_REQUEST req{0, 0, {0, 0}};
        QCOMPARE(LW_StartRealPlay(h, &req, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_CONNECT_CAMERA);
        // h + 1000 is not a handle this login returned, so the call fails before any request is
        // sent.
        QCOMPARE(LW_StartRealPlay(h + 1000, &req, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_INVALID_HANDLE);
        LW_Logout(h);
    }

    // With a 100 ms wait against a 400 ms stall, the start gives up before the device sees the
    // request.
    void aStartTheDeviceAnswersTooLateLeavesNothingOpen()
    {
        const LoginGuard h(login());
        QVERIFY(h > 0);
        // The device takes the request only after the start gave up waiting.
        QCOMPARE(m_sim.control(QStringLiteral("stall nvr 400")), QStringLiteral("OK"));
        LW_STREAM_REQUEST req{0, 0, {0, 0}};
        QCOMPARE(LW_StartRealPlay(h, &req, 100), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_TIMEOUT);
        // Once the device has caught up with its requests (this one is answered after them), the stream
        // it opened late is closed again, not sending for the rest of the login.
        QCOMPARE(LW_MakeKeyFrame(h, 0, 0), 1);
        // The expected answer for this device once the late stream has been closed: the login
        // still counts, the stream does not.
        QCOMPARE(m_sim.control(QStringLiteral("connections nvr")), QStringLiteral("OK 1 0"));
        LW_Logout(h);
    }

    void keyFrameOnRequestAndAudio()
    {
        FrameLog log;
        const LoginGuard h(login());
        LW_STREAM_REQUEST req{0, 0, {0, 0}};
        const int s = LW_StartRealPlay(h, &req, 3000);
        QVERIFY(LW_SetRealDataCallback(s, onLiveFrame, &log));
        // At least three frames must have arrived before audio is enabled and a key frame is asked
        // for, so the stream is already flowing.
        QVERIFY(log.waitFor([&] { return log.count >= 3; }));
        QCOMPARE(LW_AudioEnable(s, 1), 1);
        // Counted before the request: the key frame the device sends next may be delivered on the
        // receive thread before this thread, on a busy machine, wakes up from the request's answer.
        const int before = [&] {
            std::lock_guard<std::mutex> l(log.m);
            return int(log.frames.size());
        }();
        QCOMPARE(LW_MakeKeyFrame(h, 0, 0), 1);
        // The device sends the key frame next after its answer: it is among the frames delivered
        // since the request and the few after the answer.
        const int answered = [&] {
            std::lock_guard<std::mutex> l(log.m);
            return int(log.frames.size());
        }();
        QVERIFY(log.waitFor([&] { return int(log.frames.size()) >= answered + 6; }));
        LW_StopRealPlay(s);
        std::lock_guard<std::mutex> lock(log.m);
        bool key = false, audio = false;
        // Only frames from before up to answered + 6 are examined. Any G.711A frame in that range
        // sets audio.
        for (size_t i = size_t(before); i < size_t(answered + 6); ++i) {
            mediaframe::FrameHeader fh;
            mediaframe::readHeader(log.frames[i].data(), log.frames[i].size(), &fh);
            if (mediaframe::isVideo(fh.codec) && !key)
                key = fh.keyFrame; // a video frame after the request is a key frame
            audio = audio || fh.codec == mediaframe::MediaCodec::G711A;
        }
        QVERIFY(key);
        QVERIFY(audio);
        LW_Logout(h);
    }

    void recordQueryPages()
    {
        const LoginGuard h(login());
        // Yesterday from 00:00 to 23:59:59: 10-minute files starting at five past, one running past
        // midnight on each side.
        const QDate day = QDate::currentDate().addDays(-1);
        LW_RECORD_COND cond{};
        cond.channel = 1;
        cond.start = toLwTime(QDateTime(day, QTime(0, 0)));
        cond.end = toLwTime(QDateTime(day, QTime(23, 59, 59)));
        // Pages of 64 records. A full page means more may follow; a shorter one ends the loop.
        std::vector<LW_RECORD_FILE> page(64);
        std::vector<LW_RECORD_FILE> all;
        int pages = 0;
        for (;;) {
            int count = -1;
            QCOMPARE(LW_FindRecordFiles(h, &cond, page.data(), int(page.size() * sizeof(LW_RECORD_FILE)),
                                        &count, 5000),
                     1);
            ++pages;
            // Only the count records the call filled are taken, because the rest of page may hold
            // stale records from an earlier page.
            all.insert(all.end(), page.begin(), page.begin() + count);
            if (count < 64)
                break;
            // The next query starts one second after the end of the last file on the full page.
            // Files that overlap the span are returned: the one ending exactly at that time is not
            // repeated, and the file starting then is still included.
            const QDateTime next = fromFileTime(page[63].end).addSecs(1);
            cond.start = toLwTime(next);
        }
        // 145 files in pages of 64 give 64 + 64 + 17, hence three calls.
        QCOMPARE(pages, 3);
        // 24 hours of ten-minute files starting at five past gives 144, from 00:05 up to the one
        // at 23:55 that ends the next day at 00:05.
        QCOMPARE(int(all.size()), 145); // 23:55 the day before, then 144 files of the day
        QCOMPARE(fromFileTime(all.front().start), QDateTime(day.addDays(-1), QTime(23, 55)));
        QCOMPARE(fromFileTime(all.back().end), QDateTime(day.addDays(1), QTime(0, 5)));
        for (size_t i = 1; i < all.size(); ++i)
            QCOMPARE(fromFileTime(all[i].start), fromFileTime(all[i - 1].end));
        QCOMPARE(all.front().channel, 1);
        QVERIFY(all.front().fileSize > 0);
        QVERIFY(QByteArray(all.front().fileName).endsWith(".zrec"));

        // A type filter answers only that type; a page smaller than 64 is honoured.
        cond.start = toLwTime(QDateTime(day, QTime(0, 0)));
        cond.recordType = LW_RECTYPE_MOTION;
        int count = 0;
        // The buffer holds 10 records, so the library must cut the answer to the caller's size
        // rather than to its own page of 64.
        QCOMPARE(LW_FindRecordFiles(h, &cond, page.data(), 10 * int(sizeof(LW_RECORD_FILE)), &count, 5000),
                 1);
        QCOMPARE(count, 10);
        for (int i = 0; i < count; ++i)
            QCOMPARE(page[size_t(i)].recordType, LW_RECTYPE_MOTION);
        LW_Logout(h);
    }

    void playbackPositionsEndAtMinusOne()
    {
        PosLog log;
        const LoginGuard h(login());
        const QDateTime start(QDate::currentDate().addDays(-1), QTime(12, 0, 0));
        LW_RECORD_COND cond{};
        cond.channel = 0;
        cond.start = toLwTime(start);
        // An eight-second span, which is what the position's total is compared with below.
        cond.end = toLwTime(start.addSecs(8));
        const int p = LW_PlayBackByTime(h, &cond, onPlayData, &log, onPos, &log);
        QVERIFY(p > 0);
        QCOMPARE(LW_PlayBackControl(p, LW_PLAY_FASTER, 4), 1); // 16x: 8 s of recording in half a second
        // Ten seconds are allowed for the whole sped-up playback, which includes the final -1
        // report.
        QVERIFY(log.waitFor([&] { return log.ended; }, 10000));
        std::lock_guard<std::mutex> lock(log.m);
        // More than 100 data callbacks over the eight seconds.
        QVERIFY(log.frames > 100);
        QCOMPARE(log.positions.back().second, -1);
        QCOMPARE(log.positions.front().first, 8); // total: seconds of the span
        // The bound i + 1 < size leaves out the last entry, which is the -1 end, so only the
        // positions before it must never go back.
        for (size_t i = 1; i + 1 < log.positions.size(); ++i)
            QVERIFY(log.positions[i].second >= log.positions[i - 1].second);
        QCOMPARE(LW_StopPlayBack(p), 1);
        LW_Logout(h);
    }

    void playbackOfAnUnrecordedSpanIsRefused()
    {
        const LoginGuard h(login());
        LW_RECORD_COND cond{};
        // Three to four days ahead of now, where nothing has been recorded.
        cond.start = toLwTime(QDateTime::currentDateTime().addDays(3));
        cond.end = toLwTime(QDateTime::currentDateTime().addDays(4));
        QCOMPARE(LW_PlayBackByTime(h, &cond, onPlayData, nullptr, onPos, nullptr), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_NO_RECORD);
        LW_Logout(h);
    }

    // A local file that cannot be written (here past the process's file size limit, which the kernel
    // refuses as it refuses a full disk) fails the download at once with the system's reason, once, and
    // never reports it complete.
    void downloadToAFullDiskReportsItsReasonAndNoEnd()
    {
        // bad follows the download that hits the file size limit; good follows the one written
        // after the limit is lifted.
        PosLog bad, good;
        const LoginGuard h(login());
        LW_RECORD_FILE files[4];
        QVERIFY(findMorningFiles(h, files, 4));
        QTemporaryDir dir;
        // Writes past 64 KiB fail while the limit is held; Release lifts it before the second
        // download is started.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.Held());
        const QByteArray full = dir.filePath(QStringLiteral("full.zvmf")).toLocal8Bit();
        const int d1 = LW_DownloadByFile(h, &files[0], full.constData(), onPos, &bad);
        // The result is computed before Release and checked after it, so the limit is lifted even
        // when the check fails. d1 > 0 skips the wait when the start failed.
        const bool failed =
            d1 > 0 &&
            bad.waitFor([&] { return !bad.positions.empty() && bad.positions.back().second < -1; }, 20000);
        limit.Release();
        QVERIFY(d1 > 0);
        QVERIFY(failed);
        // The same file to the disk again, started later: once it ends, the first has been sent whole.
        const QByteArray path = dir.filePath(QStringLiteral("dl.zvmf")).toLocal8Bit();
        const int d2 = LW_DownloadByFile(h, &files[0], path.constData(), onPos, &good);
        QVERIFY(d2 > 0);
        QVERIFY(good.waitFor([&] { return good.ended; }, 20000));
        // Each download is stopped explicitly even after it ended or failed, and each stop still
        // returns 1.
        QCOMPARE(LW_StopDownload(d1), 1);
        QCOMPARE(LW_StopDownload(d2), 1);
        std::lock_guard<std::mutex> lock(bad.m);
        QVERIFY(!bad.ended);
        // Progress may come before the first failed write (the file is buffered); the failure once, last.
        QCOMPARE(bad.positions.back(), std::make_pair(int(EFBIG), int(LW_POS_FILE_FAILED)));
        // Exactly one failure report, even though the download is not stopped until after the
        // second one ends.
        QCOMPARE(std::count_if(bad.positions.begin(), bad.positions.end(),
                               [](const std::pair<int, int>& p) { return p.second < -1; }),
                 1);
    }

    // The local file is made new: a name that exists (a link to another file of the user's, a dangling
    // link, a file, a device) fails the download at once and is left as it was, and so is what a link
    // names.
    void aDownloadNeverWritesThroughAnExistingName_data()
    {
        // Says what already stands at the target name before the download starts.
        QTest::addColumn<QString>("inPlace");
        QTest::newRow("link to a store") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("file") << "file";
        QTest::newRow("device") << "device";
    }
    void aDownloadNeverWritesThroughAnExistingName()
    {
        QFETCH(QString, inPlace);
        PosLog log;
        const LoginGuard h(login());
        LW_RECORD_FILE files[4];
        QVERIFY(findMorningFiles(h, files, 4));
        QTemporaryDir dir;
        // A file with known contents that must come through every row unchanged.
        const QByteArray store = QFile::encodeName(dir.filePath(QStringLiteral("data.xml")));
        {
            QFile f(QString::fromLocal8Bit(store));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<Devices/>");
        }
        QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("zorvik-preview-1-5.jpg")));
        if (inPlace == QLatin1String("link"))
            QCOMPARE(::symlink(store.constData(), name.constData()), 0);
        else if (inPlace == QLatin1String("dangling"))
            QCOMPARE(::symlink(QFile::encodeName(dir.filePath("missing.xml")).constData(), name.constData()),
                     0);
        else if (inPlace == QLatin1String("file"))
            QCOMPARE(::link(store.constData(), name.constData()), 0);
        else
            name = "/dev/null";
        // Refused before anything is transferred, with LW_ERR_FILE as the reason.
        QCOMPARE(LW_DownloadByFile(h, &files[0], name.constData(), onPos, &log), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_FILE);
        QFile f(QString::fromLocal8Bit(store));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<Devices/>"));
        // A dangling link is not followed: the name it points at must still not exist afterwards.
        QVERIFY(!QFileInfo::exists(dir.filePath("missing.xml")));
        // For the device row the name is /dev/null, which is neither a link nor a regular file, so
        // this check is skipped there.
        if (inPlace != QLatin1String("device"))
            QVERIFY(QFileInfo(QFile::decodeName(name)).isSymLink() ||
                    QFileInfo(QFile::decodeName(name)).isFile());
    }

    // devsim's hold stalls a download: nothing arrives while it lasts; then the ten-minute file comes
    // at full speed (not at the pace of playback, which would take ten minutes).
    void holdStallsADownload()
    {
        PosLog log;
        const LoginGuard h(login());
        LW_RECORD_FILE files[4];
        QVERIFY(findMorningFiles(h, files, 4));
        // The hold of 1500 ms is armed before the download starts, so the hold covers the download
        // from its beginning.
        QCOMPARE(m_sim.control(QStringLiteral("hold nvr 1500")), QStringLiteral("OK"));
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("held.zvmf")).toLocal8Bit();
        const int d = LW_DownloadByFile(h, &files[0], path.constData(), onPos, &log);
        QVERIFY(d > 0);
        // waitFor returns false when its time runs out; no progress report may come within the
        // first second of the hold.
        QVERIFY(!log.waitFor([&] { return !log.positions.empty(); }, 1000));
        // Thirty seconds for the whole ten-minute file once the hold ends.
        QVERIFY(log.waitFor([&] { return log.ended; }, 30000));
        QCOMPARE(LW_StopDownload(d), 1);
        // The file must hold data, not just exist.
        QVERIFY(QFileInfo(QString::fromLocal8Bit(path)).size() > 0);
    }

    void downloadWritesAFileTheDecoderOpens()
    {
        PosLog log;
        const LoginGuard h(login());
        LW_RECORD_FILE files[4];
        QVERIFY(findMorningFiles(h, files, 4));
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("dl.zvmf")).toLocal8Bit();
        const int d = LW_DownloadByFile(h, &files[0], path.constData(), onPos, &log);
        QVERIFY(d > 0);
        QVERIFY(log.waitFor([&] { return log.ended; }, 20000));
        QCOMPARE(LW_StopDownload(d), 1);

        QFile f(QString::fromLocal8Bit(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        mediaframe::FrameParser parser;
        std::vector<std::vector<uint8_t>> frames;
        qint64 frameCount = 0, firstMs = -1, lastMs = 0;
        // The file is fed in 1 MiB chunks, so frames that span a chunk boundary must be put back
        // together by the parser. The last chunk is whatever remains.
        for (int at = 0; at < bytes.size(); at += 1 << 20) {
            const int n = qMin(1 << 20, int(bytes.size()) - at);
            QVERIFY(parser.feed(reinterpret_cast<const uint8_t*>(bytes.constData()) + at, size_t(n)));
            mediaframe::FrameHeader fh;
            const uint8_t* payload = nullptr;
            while (parser.next(&fh, &payload) == mediaframe::FrameParser::Result::Frame) {
                // The first five frames are rebuilt as whole frames, header written back with
                // writeHeader and payload copied, because decodeFirstPicture takes header-prefixed
                // frames.
                if (frames.size() < 5) {
                    std::vector<uint8_t> whole(mediaframe::kHeaderSize + fh.payloadLen);
                    mediaframe::writeHeader(fh, whole.data());
                    memcpy(whole.data() + mediaframe::kHeaderSize, payload, fh.payloadLen);
                    frames.push_back(std::move(whole));
                }
                // firstMs is set once, on the first frame; lastMs ends up holding the last frame's
                // time.
                if (firstMs < 0)
                    firstMs = qint64(fh.timeMs);
                lastMs = qint64(fh.timeMs);
                ++frameCount;
            }
        }
        // No bytes were skipped as garbage and none are left over, so the file is frames back to
        // back with nothing cut short at its end.
        QCOMPARE(parser.droppedBytes(), uint64_t(0));
        QCOMPARE(parser.bufferedBytes(), size_t(0));
        // 600 seconds × 25 = 15000 frames.
        QCOMPARE(frameCount, qint64(600 * 25)); // ten minutes at 25 fps
        // Frame times are in milliseconds and file times in seconds. The first frame falls in the
        // file's starting second.
        QCOMPARE(firstMs / 1000, fromFileTime(files[0].start).toSecsSinceEpoch());
        // The last frame falls in the second before the file's end: a file ending at 10:15:00 has
        // its last frame at 10:14:59.960 at 25 fps.
        QCOMPARE(lastMs / 1000, fromFileTime(files[0].end).toSecsSinceEpoch() - 1);
        QCOMPARE(decodeFirstPicture(frames, false), QSize(160, 120));
        std::lock_guard<std::mutex> lock(log.m);
        QVERIFY(log.positions.size() >= 2);
        // For a download the total is the file's size in bytes, not a count of seconds as in
        // playback.
        QVERIFY(log.positions.front().first > 0); // total in bytes
        LW_Logout(h);
    }

    // A picture record downloads as the JPEG file it is: the bytes of a JPEG (no frame header), of
    // about the size the query gave, that decodes at the channel's size with the time written along
    // its bottom.
    void aPictureDownloadsAsAJpegThatDecodes()
    {
        PosLog log;
        const LoginGuard h(login());
        const QDate day = QDate::currentDate().addDays(-1);
        LW_RECORD_COND cond{};
        cond.channel = 2;
        // Picture records only, on the same channel and half hour as the video downloads.
        cond.recordType = LW_RECTYPE_PICTURE;
        cond.start = toLwTime(QDateTime(day, QTime(10, 0)));
        cond.end = toLwTime(QDateTime(day, QTime(10, 30)));
        LW_RECORD_FILE files[4];
        int count = 0;
        // sizeof files is the byte size of the four-record array.
        QCOMPARE(LW_FindRecordFiles(h, &cond, files, int(sizeof files), &count, 5000), 1);
        QVERIFY(count > 0);
        QVERIFY(QByteArray(files[0].fileName).endsWith(".jpg"));
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("picture.jpg")).toLocal8Bit();
        const int d = LW_DownloadByFile(h, &files[0], path.constData(), onPos, &log);
        QVERIFY(d > 0);
        QVERIFY(log.waitFor([&] { return log.ended; }, 20000));
        QCOMPARE(LW_StopDownload(d), 1);

        QFile f(QString::fromLocal8Bit(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A JPEG begins with its start-of-image marker followed by another marker, and ends with
        // its end-of-image marker, so no frame header may be wrapped around it.
        QVERIFY2(bytes.startsWith("\xFF\xD8\xFF") && bytes.endsWith("\xFF\xD9"),
                 qPrintable(QStringLiteral("not a JPEG: %1 bytes starting %2")
                                .arg(bytes.size())
                                .arg(QString::fromLatin1(bytes.left(8).toHex()))));
        // The size on disk must be within 1024 bytes of the size the query reported.
        QVERIFY2(qAbs(bytes.size() - files[0].fileSize) < 1024,
                 qPrintable(
                     QStringLiteral("%1 bytes, the query said %2").arg(bytes.size()).arg(files[0].fileSize)));
        const JpegPicture picture = decodeJpeg(bytes);
        QCOMPARE(picture.size, QSize(160, 120));
        // The test takes a bottom band that is mostly dark, with more than 2% bright dots, as the
        // written time.
        QVERIFY2(picture.brightShare > 0.02 && picture.darkShare > 0.2,
                 qPrintable(QStringLiteral("no time along the bottom: %1 bright, %2 dark")
                                .arg(picture.brightShare)
                                .arg(picture.darkShare)));
        LW_Logout(h);
    }

    void alarmArrivesOnlyAfterTheAlarmChannelOpened()
    {
        // Only callbacks whose length equals sizeof(LW_ALARM_INFO) are recorded, together with the
        // handle they came with.
        struct AlarmLog : Waiter {
            std::vector<LW_ALARM_INFO> alarms;
            std::vector<int> handles;
        } log;
        // Declared after log and before the login guard, so the logout runs first, then the
        // callbacks are cleared, and log goes last.
        CallbackReset reset;
        LW_SetAlarmCallback(
            [](int h, LW_ALARM_INFO* a, int len, void* user) {
                auto* l = static_cast<AlarmLog*>(user);
                l->update([&] {
                    if (len == int(sizeof *a)) {
                        l->alarms.push_back(*a);
                        l->handles.push_back(h);
                    }
                });
                return 1;
            },
            &log);
        const LoginGuard h(login());
        // The same alarm command answers OK 0 before the alarm channel is opened and OK 1 after
        // it. It answers OK 0 again once the channel is closed.
        QCOMPARE(m_sim.control(QStringLiteral("alarm nvr 2 4 0")), QStringLiteral("OK 0"));
        QCOMPARE(LW_OpenAlarmChannel(h), 1);
        QCOMPARE(m_sim.control(QStringLiteral("alarm nvr 2 4 0")), QStringLiteral("OK 1"));
        // The last argument becomes the alarm's status: 0 here first, then 1.
        QCOMPARE(m_sim.control(QStringLiteral("alarm nvr 2 4 1")), QStringLiteral("OK 1"));
        QVERIFY(log.waitFor([&] { return log.alarms.size() >= 2; }));
        {
            std::lock_guard<std::mutex> lock(log.m);
            QCOMPARE(int(log.alarms.size()), 2); // nothing from before the channel opened
            QCOMPARE(log.handles[0], int(h));
            QCOMPARE(log.alarms[0].channel, 2);
            QCOMPARE(log.alarms[0].alarmType, LW_ALARM_MOTION);
            QCOMPARE(log.alarms[0].status, 0);
            QCOMPARE(log.alarms[1].status, 1);
        }
        QCOMPARE(LW_CloseAlarmChannel(h), 1);
        QCOMPARE(m_sim.control(QStringLiteral("alarm nvr 2 4 0")), QStringLiteral("OK 0"));
        LW_Logout(h);
        // Clears the alarm callback here as well as in reset's destructor.
        LW_SetAlarmCallback(nullptr, nullptr);
    }

    void droppedLinkRaisesTheNotice()
    {
        struct NoticeLog : Waiter {
            std::vector<std::array<int, 3>> notices;
        };
        // On the heap: on this stack slot ThreadSanitizer keeps an earlier write by uninstrumented Qt code
        // (around QProcess's fork) and reports it as racing with the notice thread.
        const auto logHolder = std::make_unique<NoticeLog>();
        NoticeLog& log = *logHolder;
        CallbackReset reset;
        LW_SetConnectCallback(
            [](int h, int kind, int value, void* user) {
                auto* l = static_cast<NoticeLog*>(user);
                l->update([&] { l->notices.push_back({h, kind, value}); });
                // Returns 0 for every notice.
                return 0;
            },
            &log);
        const LoginGuard h(login());
        const LoginGuard other(login());
        QVERIFY(h > 0 && other > 0);
        // The answer's count, 2, matches the two logins dropped.
        QCOMPARE(m_sim.control(QStringLiteral("drop nvr")), QStringLiteral("OK 2"));
        QVERIFY(log.waitFor([&] { return log.notices.size() >= 2; }));
        {
            std::lock_guard<std::mutex> lock(log.m);
            std::set<int> handles;
            for (const auto& n : log.notices) {
                handles.insert(n[0]);
                // Every notice must be a disconnect, and the set of handles must be exactly the
                // two logins.
                QCOMPARE(n[1], LW_NOTICE_DISCONNECTED);
            }
            QCOMPARE(handles, (std::set<int>{int(h), int(other)}));
        }
        // A lost login fails its calls and is ended by the client's logout, which raises no notice.
        int got = 0;
        // 404 bytes, the record size that configurationReadWriteAndDeviceState gets for the same
        // command.
        char buf[404];
        // A call on the dropped login fails, and the last error names the disconnect.
        QCOMPARE(LW_GetConfig(h, 17, 0, buf, sizeof buf, &got, 1000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_DISCONNECTED);
        QCOMPARE(LW_Logout(h), 1);
        QCOMPARE(LW_Logout(other), 1);
        // After both logouts a fresh login succeeds, so the device takes new connections again.
        const int again = login();
        QVERIFY(again > 0);
        QCOMPARE(LW_Logout(again), 1);
        // Leaves 100 ms for any late notice from the logouts to arrive before the notices are
        // counted.
        QTest::qWait(100);
        std::lock_guard<std::mutex> lock(log.m);
        QCOMPARE(int(log.notices.size()), 2);
        LW_SetConnectCallback(nullptr, nullptr);
    }

    // Stops streams from several threads while their frames flow; once a stop returns no callback for
    // that stream may run. Run under ThreadSanitizer or AddressSanitizer to see the races too.
    void concurrentStopWhileDataFlows()
    {
        // Its counters are atomic because the callback runs on the library's thread while the
        // worker sets stopped and reads late.
        struct Probe {
            std::atomic<bool> stopped{false};
            std::atomic<int> late{0};
            std::atomic<int> frames{0};
            int workUs = 0; // time each frame takes in the callback

            // Counts the frames, and those that came after the stop returned.
            static int onFrame(int, LW_FRAME_DESC*, void* user)
            {
                auto* p = static_cast<Probe*>(user);
                // stopped is set only after LW_StopRealPlay has returned, so any frame counted in
                // late came after the stop.
                if (p->stopped)
                    ++p->late;
                ++p->frames;
                // Sleeping in the callback widens the window in which a stop meets a callback
                // still in progress.
                if (p->workUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(p->workUs));
                return 1;
            }
        };
        Probe last; // the stream that the logout ends
        const LoginGuard h(login());
        QVERIFY(h > 0);
        std::atomic<int> failures{0};
        // Each worker runs six rounds on its own channel, alternating main and sub stream by round
        // % 2. A failed start, a failed stop and each late frame all add to failures.
        auto worker = [&](int channel) {
            for (int round = 0; round < 6; ++round) {
                // The probe lives on the worker's stack for one round only, so a callback after
                // the stop would touch an object already gone. The sanitizers report that.
                Probe probe;
                probe.workUs = 200;
                LW_STREAM_REQUEST req{channel, round % 2, {0, 0}};
                const int s = LW_StartRealPlay(h, &req, 3000);
                if (s <= 0) {
                    ++failures;
                    continue;
                }
                LW_SetRealDataCallback(s, &Probe::onFrame, &probe);
                // Waits up to 200 × 5 ms = 1 s for two frames, then goes on whether or not they
                // came.
                for (int i = 0; i < 200 && probe.frames < 2; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Rounds 2 and 5 call LW_Logout with handle 0 between the start and the stop.
                if (round % 3 == 2) {
                    LW_Logout(0); // an invalid handle on the way does no harm
                }
                if (!LW_StopRealPlay(s))
                    ++failures;
                probe.stopped = true;
                // Leaves 30 ms in which a late callback would be counted.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                failures += probe.late.load();
            }
        };
        std::vector<std::thread> threads;
        // Four threads, one on each of channels 0 to 3.
        for (int ch = 0; ch < 4; ++ch)
            threads.emplace_back(worker, ch);
        for (auto& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);

        // Logging out while streams flow ends them all; no callback follows the logout.
        LW_STREAM_REQUEST req{0, 0, {0, 0}};
        const int s = LW_StartRealPlay(h, &req, 3000);
        // last is declared before the login guard, so it outlives every callback on this stream.
        LW_SetRealDataCallback(s, &Probe::onFrame, &last);
        QTRY_VERIFY(last.frames > 1);
        QCOMPARE(LW_Logout(h), 1);
        // Set after the logout returns, so any frame counted from here on came after it.
        last.stopped = true;
        QTest::qWait(100);
        QCOMPARE(last.late.load(), 0);
        // The stream ended with the login, so its stop now fails.
        QCOMPARE(LW_StopRealPlay(s), 0);
    }

    // A logout on one thread and a stop of one of its streams on another: once the stream's handle is
    // no longer known (the stop then fails at once), no callback of it is running. Each frame's callback
    // takes a while, so the logout always meets one in progress.
    void aHandleALogoutEndsIsForgottenOnlyWithNoCallbackRunning()
    {
        // inside is true for the 30 ms that each callback sleeps, and false otherwise.
        struct Slow {
            std::atomic<bool> inside{false};
            std::atomic<int> frames{0};
            static int onFrame(int, LW_FRAME_DESC*, void* user)
            {
                auto* p = static_cast<Slow*>(user);
                p->inside = true;
                ++p->frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                p->inside = false;
                return 1;
            }
        };
        // Five rounds, each with its own login, stream and Slow object.
        for (int round = 0; round < 5; ++round) {
            Slow slow;
            const int h = login();
            QVERIFY(h > 0);
            LW_STREAM_REQUEST req{0, 1, {0, 0}};
            const int s = LW_StartRealPlay(h, &req, 3000);
            QVERIFY(s > 0);
            LW_SetRealDataCallback(s, &Slow::onFrame, &slow);
            QTRY_VERIFY(slow.frames > 1);
            // The logout runs on its own thread while this thread probes the stream's handle.
            std::thread logout([h] { LW_Logout(h); });
            bool runningWhenForgotten = false;
            for (;;) {
                // Setting the callback again works as a probe: it succeeds while the handle is
                // known and fails once the logout has forgotten it. At that moment no callback may
                // be inside.
                if (!LW_SetRealDataCallback(s, &Slow::onFrame, &slow)) {
                    runningWhenForgotten = slow.inside.load();
                    break;
                }
                std::this_thread::yield();
            }
            // Once the handle is forgotten, the stop must fail at once.
            const bool stopped = LW_StopRealPlay(s) != 0;
            const bool runningAfterStop = slow.inside.load();
            // Joined before the checks, because a std::thread destroyed while still joinable calls
            // std::terminate.
            logout.join();
            QVERIFY2(!runningWhenForgotten, qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY(!stopped);
            QVERIFY(!runningAfterStop);
        }
    }

    void configurationReadWriteAndDeviceState()
    {
        const LoginGuard h(login());
        // Device information as a configuration record; size 0 asks for the record's own size.
        LW_DEVICE_INFO info{};
        int got = 0;
        // Size 0 asks for the record's own size; 404 bytes is what the device-info record is
        // expected to be.
        QCOMPARE(LW_GetConfig(h, 17, 0, &info, 0, &got, 2000), 1);
        QCOMPARE(got, 404);
        QCOMPARE(QByteArray(info.model), QByteArray("ZV-NMQ4"));
        // Channel names: one channel's entry, or all of them.
        char names[2048] = {};
        // Channel -1 returns every entry, 64 bytes each, so names + 64 is the second entry.
        QCOMPARE(LW_GetConfig(h, 31, -1, names, sizeof names, &got, 2000), 1);
        QCOMPARE(QByteArray(names + 64), QByteArray("Camera 02"));
        const char name[64] = "Gate";
        // Writes one 64-byte entry for channel 2, padding included.
        QCOMPARE(LW_SetConfig(h, 31, 2, name, sizeof name, 2000), 1);
        char one[64] = {};
        QCOMPARE(LW_GetConfig(h, 31, 2, one, sizeof one, &got, 2000), 1);
        QCOMPARE(QByteArray(one), QByteArray("Gate"));
        // lastwrite answers with the channel and the written bytes in hex, so all 64 bytes, zero
        // padding included, must match.
        QCOMPARE(m_sim.control(QStringLiteral("lastwrite nvr 31")),
                 QStringLiteral("OK 2 ") + QString::fromLatin1(QByteArray(name, 64).toHex()));
        // Size 0 with a channel of a per-channel record is that channel's entry, not the whole record.
        char guarded[64 + 16];
        // 16 guard bytes follow the 64-byte entry; they must still hold 0x5A afterwards, showing
        // that nothing was written past the entry.
        std::memset(guarded, 0x5A, sizeof guarded);
        QCOMPARE(LW_GetConfig(h, 31, 2, guarded, 0, &got, 2000), 1);
        QCOMPARE(got, 64);
        QCOMPARE(QByteArray(guarded), QByteArray("Gate"));
        QCOMPARE(QByteArray(guarded + 64, 16), QByteArray(16, 0x5A));
        // Size 0 on a write with a channel also means one entry, so 64 bytes of guarded are sent,
        // as lastwrite shows.
        QCOMPARE(LW_SetConfig(h, 31, 3, guarded, 0, 2000), 1);
        QCOMPARE(m_sim.control(QStringLiteral("lastwrite nvr 31")),
                 QStringLiteral("OK 3 ") + QString::fromLatin1(QByteArray(guarded, 64).toHex()));
        // Unknown commands and channels out of range are refused.
        QCOMPARE(LW_GetConfig(h, 5555, -1, names, 16, &got, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_NOT_SUPPORTED);
        QCOMPARE(LW_GetConfig(h, 5555, -1, names, 0, &got, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_PARAM);
        // Channel 40 is outside the device's channels.
        QCOMPARE(LW_GetConfig(h, 31, 40, one, sizeof one, &got, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_CHANNEL_NOT_EXIST);
        // Arms devsim to fail the next configuration request with its own code. The write that
        // follows is refused as needing an action, and the action call then succeeds.
        QCOMPARE(m_sim.control(QStringLiteral("fail nvr config -11401")), QStringLiteral("OK"));
        const char upgrade[24] = {};
        QCOMPARE(LW_SetConfig(h, 29, -1, upgrade, sizeof upgrade, 2000), 0);
        QCOMPARE(LW_GetLastError(), LW_ERR_NEEDS_ACTION);
        QCOMPARE(LW_DeviceAction(h, 0, 2000), 1);
        QCOMPARE(m_sim.control(QStringLiteral("lastaction nvr")), QStringLiteral("OK 0"));

        // Time set.
        LW_DEVICE_TIME t{2021, 6, 7, 0, 8, 9, 10, 0};
        // The expected answer is compared only up to the tens of the seconds, so a clock tick
        // between the set and the read still passes.
        QCOMPARE(LW_SetConfig(h, 45, -1, &t, sizeof t, 2000), 1);
        QVERIFY(m_sim.control(QStringLiteral("time nvr")).startsWith(QLatin1String("OK 2021-06-07 08:09:1")));
        LW_DEVICE_TIME bad{2021, 13, 7, 0, 8, 9, 10, 0};
        // Month 13 is refused.
        QCOMPARE(LW_SetConfig(h, 45, -1, &bad, sizeof bad, 2000), 0);

        // PTZ and mouse are logged by the device; a PTZ command it refuses is not counted.
        const QString before = m_sim.control(QStringLiteral("ptzcount nvr"));
        QVERIFY(before.startsWith(QLatin1String("OK ")));
        // The count follows "OK ", so it is read from the fourth character on.
        const int taken = before.mid(3).toInt();
        QCOMPARE(LW_PtzControl(h, 1, 19, 3, 0, 0, 0), 1);
        QCOMPARE(m_sim.control(QStringLiteral("lastptz nvr")), QStringLiteral("OK 1 19 3 0 0 0"));
        QCOMPARE(m_sim.control(QStringLiteral("ptzcount nvr")), QStringLiteral("OK %1").arg(taken + 1));
        // Channel 99 is refused, and the device's count stays where it was.
        QCOMPARE(LW_PtzControl(h, 99, 19, 3, 0, 0, 0), 0);
        QCOMPARE(m_sim.control(QStringLiteral("ptzcount nvr")), QStringLiteral("OK %1").arg(taken + 1));
        LW_MOUSE_CLICK click{100, 50, 2};
        QCOMPARE(NET_SDK_ClickMouse(h, &click), 1);
        QCOMPARE(m_sim.control(QStringLiteral("lastmouse nvr")), QStringLiteral("OK 100 50 2"));

        // The connected-client table names this login.
        std::vector<char> table(20484);
        // Set before the second login, so that login carries this identity and the table lists two
        // clients.
        QCOMPARE(LW_SetClientIdentity("QuenClient", "20141102", LW_IDENTITY_KEY, 101, 2), 1);
        const int h2 = login();
        QCOMPARE(LW_GetClientTable(h2, 1, table.data(), int(table.size()), 2000), 1);
        int count = 0;
        // The table opens with a four-byte count, copied in the machine's byte order.
        memcpy(&count, table.data(), 4);
        QCOMPARE(count, 2);
        QCOMPARE(QByteArray(table.data() + 4 + 160 + 56), QByteArray("QuenClient"));
        LW_Logout(h2);
        LW_Logout(h);
    }

    void talkEchoesTheFrames()
    {
        struct TalkLog : Waiter {
            std::vector<std::vector<uint8_t>> frames;
            std::vector<int> flags;
        } log;
        const LoginGuard h(login());
        const int t = LW_StartTalk(
            h,
            [](int, const char* data, int len, unsigned char flag, void* user) {
                auto* l = static_cast<TalkLog*>(user);
                l->update([&] {
                    l->frames.emplace_back(data, data + len);
                    l->flags.push_back(flag);
                });
            },
            &log);
        QVERIFY(t > 0);
        // Eight header bytes come first; the check below compares only what follows them.
        std::vector<char> frame = {0, 0, 1, char(0xF0), 14, 2, char(160), 0};
        // Each payload byte depends on its position, so an echo that is shifted or reordered fails
        // the memcmp.
        for (int i = 0; i < 160; ++i)
            frame.push_back(char(0xD5 ^ i));
        QCOMPARE(LW_SendTalkData(t, frame.data(), int(frame.size())), 1);
        QVERIFY(log.waitFor([&] { return !log.frames.empty(); }));
        {
            std::lock_guard<std::mutex> lock(log.m);
            mediaframe::FrameHeader fh;
            QCOMPARE(mediaframe::readHeader(log.frames[0].data(), log.frames[0].size(), &fh),
                     mediaframe::HeaderError::None);
            QCOMPARE(fh.codec, mediaframe::MediaCodec::G711A);
            QCOMPARE(log.flags[0], int(mediaframe::MediaCodec::G711A));
            QCOMPARE(int(fh.payloadLen), 160);
            // The echo's payload follows kHeaderSize bytes, and the sent payload follows its eight
            // header bytes.
            QCOMPARE(memcmp(log.frames[0].data() + mediaframe::kHeaderSize, frame.data() + 8, 160), 0);
        }
        QCOMPARE(LW_StopTalk(t), 1);
        // Once talk has stopped, its handle takes no more data.
        QCOMPARE(LW_SendTalkData(t, frame.data(), int(frame.size())), 0);
        LW_Logout(h);
    }

    void lanSearchAndNetworkSetup()
    {
        std::vector<LW_SEARCH_ANSWER> answers(10);
        int bytes = 0;
        QCOMPARE(LW_SearchDevice(answers.data(), int(answers.size() * sizeof(LW_SEARCH_ANSWER)), &bytes, 300),
                 1);
        // Exactly one answer's worth of bytes came back, so devsim's device was the only one to
        // answer.
        QCOMPARE(bytes, int(sizeof(LW_SEARCH_ANSWER)));
        const LW_SEARCH_ANSWER& a = answers[0];
        QCOMPARE(a.deviceType, LW_DEVTYPE_NVR);
        QCOMPARE(a.net.port, m_port);
        QCOMPARE(ntohl(a.net.ipv4), 0x7F000001u);
        QCOMPARE(QByteArray(a.serialNumber), QByteArray("NVRP2P0001"));

        LW_NET_BLOCK block = a.net;
        // The gateway is changed over the network without a login, then read back through a login
        // to see that it took effect.
        block.gateway = htonl(0x7F0000FE);
        QCOMPARE(LW_SetConfigOverNet(20, -1, &block, sizeof block, 2000), 1);
        const LoginGuard h(login());
        LW_NET_BLOCK now{};
        int got = 0;
        QCOMPARE(LW_GetConfig(h, 20, -1, &now, sizeof now, &got, 2000), 1);
        QCOMPARE(ntohl(now.gateway), 0x7F0000FEu);
        LW_Logout(h);
        // A MAC no device has. This call returns the error code itself, rather than 0 or 1.
        strcpy(block.mac, "00:00:00:00:00:00");
        QCOMPARE(LW_SetConfigOverNet(20, -1, &block, sizeof block, 2000), LW_ERR_HOST_NOT_FOUND);
    }

    void p2pIdLogin()
    {
        // Returns 0 when the ID is found and reserved; a second check of the same ID is refused as
        // held.
        QCOMPARE(LW_CheckP2PId("NOSUCHID"), LW_ERR_HOST_NOT_FOUND);
        QCOMPARE(LW_CheckP2PId("NVRP2P0001"), 0);
        QCOMPARE(LW_CheckP2PId("NVRP2P0001"), LW_ERR_P2P_ID_HELD); // until the login or a release
        QCOMPARE(LW_ReleaseP2PId("NVRP2P0001"), 0);
        LW_DEVICE_INFO info{};
        int out = 0;
        const int h = LW_Login("NVRP2P0001", 0, "admin", "secret", &info, LW_LOGIN_P2P_ID, &out, 3000, 0);
        QVERIFY(h > 0);
        QCOMPARE(info.digitalChannels, 4);
        LW_Logout(h);
        // A tunnel-A login is refused until NET_SDK_InitTunnelA has been called, and succeeds
        // after it.
        QCOMPARE(LW_Login("NVRP2P0001", 0, "admin", "secret", &info, LW_LOGIN_P2P_TUNNEL_A, &out, 3000, 0),
                 0);
        QCOMPARE(NET_SDK_InitTunnelA(), 1);
        const int h2 =
            LW_Login("NVRP2P0001", 0, "admin", "secret", &info, LW_LOGIN_P2P_TUNNEL_A, &out, 3000, 0);
        QVERIFY(h2 > 0);
        LW_Logout(h2);
    }
};

// A device of our own making that sends what devsim never would: a damaged frame, then a message whose
// length is beyond every bound.
class TestLinkwrightDamagedInput : public QObject {
    Q_OBJECT
private slots:
    void damagedFramesAreDroppedAndOversizeLengthsCloseTheLink()
    {
        // The listener binds to loopback with port 0, and getsockname then reads back the port the
        // kernel chose.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        listen(listener, 1);
        const uint16_t port = ntohs(addr.sin_port);

        std::atomic<bool> sendEvil{false};
        std::thread device([&] {
            const int fd = accept(listener, nullptr, nullptr);
            lwwire::MessageParser parser;
            uint8_t buf[4096];
            // Answers the next request; returns the first word of its body (a stream id for a stream open).
            auto answerNext = [&](const std::vector<uint8_t>& payload) -> uint32_t {
                lwwire::Header h;
                const uint8_t* body;
                while (parser.next(&h, &body) != lwwire::MessageParser::Result::Message) {
                    const ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n <= 0)
                        return 0;
                    parser.feed(buf, size_t(n));
                }
                lwwire::BodyReader rd(body, h.length);
                const uint32_t first = rd.u32();
                lwwire::BodyWriter w;
                w.i32(0);
                w.data().insert(w.data().end(), payload.begin(), payload.end());
                std::vector<uint8_t> msg;
                lwwire::appendMessage(msg, uint16_t(h.type | lwwire::kAnswerBit), h.seq, w.data());
                send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
                return first;
            };
            LW_DEVICE_INFO info{};
            info.digitalChannels = 1;
            lwwire::BodyWriter li;
            // The login answer's body is the device info followed by one zero word.
            li.bytes(&info, sizeof info).u32(0);
            answerNext(li.data());                    // login
            const uint32_t streamId = answerNext({}); // stream open
            // Frames are held back until the test has set its data callback, so neither frame is
            // dropped for lack of one.
            while (!sendEvil)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto frameMsg = [&](bool damaged) {
                mediaframe::FrameHeader fh;
                fh.codec = mediaframe::MediaCodec::H264;
                fh.width = 16;
                fh.height = 16;
                fh.payloadLen = 4;
                std::vector<uint8_t> frame;
                const uint8_t payload[4] = {0, 0, 1, 0x65};
                mediaframe::appendFrame(fh, payload, 4, frame);
                // Both frames are built the same way; the damaged one differs only in this byte.
                if (damaged)
                    frame[5] = 77; // no such codec
                lwwire::BodyWriter w;
                // The body is the stream id from the open, followed by the frame bytes.
                w.u32(streamId).bytes(frame.data(), frame.size());
                std::vector<uint8_t> msg;
                lwwire::appendMessage(msg, uint16_t(lwwire::MsgType::MediaFrame), 0, w.data());
                return msg;
            };
            std::vector<uint8_t> out = frameMsg(true);
            const auto good = frameMsg(false);
            out.insert(out.end(), good.begin(), good.end());
            // Then a header announcing a body far beyond its bound.
            uint8_t head[lwwire::kHeaderSize];
            lwwire::Header evil;
            evil.type = uint16_t(lwwire::MsgType::MediaFrame);
            // Only the header is sent, announcing a body this large; no body bytes follow.
            evil.length = 0x7FFFFFF0;
            lwwire::writeHeader(evil, head);
            out.insert(out.end(), head, head + sizeof head);
            send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            // The socket stays open for 300 ms after sending, so the link ends on the oversize
            // length rather than on the peer closing.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            close(fd);
        });

        struct Log : Waiter {
            int frames = 0;
            int notices = 0;
            int reason = 0;
        } log;
        CallbackReset reset;
        LW_SetConnectCallback(
            [](int, int, int value, void* user) {
                auto* l = static_cast<Log*>(user);
                l->update([&] {
                    ++l->notices;
                    l->reason = value;
                });
                return 0;
            },
            &log);
        LW_DEVICE_INFO info{};
        int out = 0;
        const int h = LW_Login("127.0.0.1", port, "u", "p", &info, 0, &out, 2000, 0);
        QVERIFY(h > 0);
        LW_STREAM_REQUEST req{0, 0, {0, 0}};
        const int s = LW_StartRealPlay(h, &req, 2000);
        QVERIFY(s > 0);
        QVERIFY(LW_SetRealDataCallback(
            s,
            [](int, LW_FRAME_DESC* d, void* user) {
                auto* l = static_cast<Log*>(user);
                l->update([&] { ++l->frames; });
                // Returns the frame's length rather than 1.
                return d->length;
            },
            &log));
        // Released only after the callback is in place.
        sendEvil = true;
        QVERIFY(log.waitFor([&] { return log.notices > 0; }));
        // Joined after the notice arrived, so that the device thread has finished its sends.
        device.join();
        close(listener);
        std::lock_guard<std::mutex> lock(log.m);
        // Only the intact frame reached the callback.
        QCOMPARE(log.frames, 1);               // the damaged frame never reached the callback
        QCOMPARE(log.reason, LW_ERR_PROTOCOL); // the oversize length ended the link
        LW_Logout(h);
        LW_SetConnectCallback(nullptr, nullptr);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestLinkwrightDamagedInput damaged;
    TestLinkwright tests;
    // The damaged-input class runs first. The two results are combined with OR, so the exit code
    // is nonzero if either class fails.
    return QTest::qExec(&damaged, argc, argv) | QTest::qExec(&tests, argc, argv);
}

#include "tst_linkwright.moc"
