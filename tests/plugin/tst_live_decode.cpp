// End to end as the program will run a live window: a login through libQuenSDK.so to devsim, the live
// stream's frames fed from the plug-in's data callback into libPlayApi.so, and decoded pictures of the
// device's configured size arriving in the decoder's display callback. Both libraries are loaded with
// dlopen from bin/SDK and called by name.

#include "CallbackWaiter.h"
#include "DevsimProcess.h"
#include "PlayApi.h"
#include "QuenSdkLibrary.h"
#include "TestPaths.h"

#include <QtTest>

#include <dlfcn.h>

namespace {

// Holds the five decoder entry points, resolved by name. Each pointer takes its type from the
// declaration in PlayApi.h, so a changed signature fails to compile here instead of being called
// with the wrong arguments.
struct PlayApiLibrary {
    decltype(&::PlayApi_OpenStreamEx) OpenStreamEx = nullptr;
    decltype(&::PlayApi_StartPlay) StartPlay = nullptr;
    decltype(&::PlayApi_InputData) InputData = nullptr;
    decltype(&::PlayApi_StopPlay) StopPlay = nullptr;
    decltype(&::PlayApi_CloseStream) CloseStream = nullptr;

    bool load(QString* error)
    {
        // RTLD_NOW binds every symbol at load time, so a library with unresolved dependencies
        // fails here with dlerror's text rather than at its first call. The handle is kept open,
        // so the pointers stay usable for the rest of the process.
        void* lib =
            dlopen(qPrintable(TestPaths::SdkDir() + QStringLiteral("/libPlayApi.so")), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            *error = QString::fromLocal8Bit(dlerror());
            return false;
        }
        OpenStreamEx = reinterpret_cast<decltype(OpenStreamEx)>(dlsym(lib, "PlayApi_OpenStreamEx"));
        StartPlay = reinterpret_cast<decltype(StartPlay)>(dlsym(lib, "PlayApi_StartPlay"));
        InputData = reinterpret_cast<decltype(InputData)>(dlsym(lib, "PlayApi_InputData"));
        StopPlay = reinterpret_cast<decltype(StopPlay)>(dlsym(lib, "PlayApi_StopPlay"));
        CloseStream = reinterpret_cast<decltype(CloseStream)>(dlsym(lib, "PlayApi_CloseStream"));
        // The load succeeds only when all five names resolve, so callers never need to test single
        // pointers for null.
        if (!OpenStreamEx || !StartPlay || !InputData || !StopPlay || !CloseStream) {
            *error = QStringLiteral("a PlayApi function is missing");
            return false;
        }
        return true;
    }
};

// One live window: the decode port its stream feeds and the pictures that came out.
struct LiveWindow : Waiter {
    PlayApiLibrary* playApi = nullptr;
    int port = 0;
    int pictures = 0;
    QSize size;
    // An I420 picture is one full-size luma plane plus two quarter-size chroma planes: 320x240
    // gives 76800 + 2 * 19200 = 115200 bytes, which is 320 * 240 * 3 / 2.
    bool sizesAgree = true; // every picture's byte count fits its width and height
    // Atomic because onStreamData increments it outside update. It is read only for the failure
    // message.
    std::atomic<int> framesIn{0};
};

int onStreamData(int, int dataType, const unsigned char* data, int length, void* user)
{
    auto* w = static_cast<LiveWindow*>(user);
    ++w->framesIn;
    // The stream's dataType goes through unchanged as the decoder's last argument. The callback
    // reports 1 only when InputData accepted the frame.
    return w->playApi->InputData(w->port, data, length, dataType) ? 1 : 0;
}

void onPicture(int, const char*, int size, int width, int height, int frameType, int, void* user)
{
    auto* w = static_cast<LiveWindow*>(user);
    // Every picture overwrites size, so the test compares the size of the last picture seen.
    w->update([&] {
        ++w->pictures;
        w->size = QSize(width, height);
        // One bad picture clears the flag for good: either a byte count that does not match width
        // * height * 3 / 2, or a format other than I420.
        if (size != width * height * 3 / 2 || frameType != PLAYAPI_PICTURE_I420)
            w->sizesAgree = false;
    });
}

} // namespace

class TestLiveDecode : public QObject {
    Q_OBJECT

    QuenSdkLibrary m_sdk;
    PlayApiLibrary m_playApi;
    DevsimProcess m_sim;
    int m_login = 0;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_sdk.load(&error), qPrintable(error));
        QVERIFY2(m_playApi.load(&error), qPrintable(error));
        // One NVR with two digital channels, a 320x240 main stream and a 176x144 sub stream. The
        // data rows expect channel 0 to carry H.264 and channel 1 H.265 at these sizes.
        QVERIFY2(m_sim.start(DevsimProcess::singleDevice(
                     QStringLiteral("nvr"),
                     QStringLiteral("type=nvr\ndigital=2\nmain=320x240\nsub=176x144\nh265=1\n"))),
                 qPrintable(m_sim.error()));
        QVERIFY(m_sdk.Quenda_InitSDK(1));
        LOGIN_DEVICE_INFO info{};
        int error32 = 32;
        m_login = m_sdk.Quenda_LoginDevice("127.0.0.1", m_sim.port(QStringLiteral("nvr")), "admin", "admin",
                                           &info, &error32, 0);
        // A positive handle means the login succeeded. The tests then stream on both of the two
        // channels configured above.
        QVERIFY(m_login > 0);
        QCOMPARE(info.nVideoChannels, 2);
    }

    void cleanupTestCase()
    {
        if (m_login > 0)
            m_sdk.Quenda_Logout(m_login);
        m_sdk.Quenda_UnInitSDK();
        m_sim.stop();
    }

    void decodedPicturesHaveTheConfiguredSize_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("streamType");
        QTest::addColumn<QSize>("size");
        QTest::newRow("H.264 main stream") << 0 << 0 << QSize(320, 240);
        // Stream type 2 selects the sub stream, so the expected size is the sub size.
        QTest::newRow("H.264 sub stream") << 0 << 2 << QSize(176, 144);
        QTest::newRow("H.265 main stream") << 1 << 0 << QSize(320, 240);
    }

    void decodedPicturesHaveTheConfiguredSize()
    {
        QFETCH(int, channel);
        QFETCH(int, streamType);
        QFETCH(QSize, size);
        LiveWindow window;
        window.playApi = &m_playApi;
        // Any decoder port works, but the same port number must reach OpenStreamEx, InputData
        // (through the window), StopPlay and CloseStream.
        window.port = 3;
        QVERIFY(m_playApi.OpenStreamEx(window.port, 1 << 20, PLAYAPI_STREAM_LIVE, &onPicture,
                                       PLAYAPI_PICTURE_I420, &window));
        // The decoder port is opened and started before StartRealPlay. The first frames then find
        // a running port when onStreamData passes them to InputData.
        QVERIFY(m_playApi.StartPlay(window.port, nullptr));
        int error = 0;
        const int stream =
            m_sdk.Quenda_StartRealPlay(m_login, channel, streamType, 0, &onStreamData, &window, &error);
        QVERIFY(stream > 0);
        // The test waits up to 15 s for ten pictures. The result is stored rather than checked
        // here, because a failing QVERIFY returns at once and would skip the stop and close calls
        // below.
        const bool decoded = window.waitFor([&] { return window.pictures >= 10; }, 15000);
        // The live stream is stopped before the decoder port, so no data callback feeds InputData
        // on a port that is already closed.
        QVERIFY(m_sdk.Quenda_StopRealPlay(stream, m_login, channel));
        QVERIFY(m_playApi.StopPlay(window.port));
        QVERIFY(m_playApi.CloseStream(window.port));
        // If the check fails, the message reports both counts. Zero frames in points at the
        // stream; frames in with no pictures out points at the decoder.
        QVERIFY2(decoded, qPrintable(QStringLiteral("%1 frames in, %2 pictures out")
                                         .arg(window.framesIn.load())
                                         .arg(window.pictures)));
        QCOMPARE(window.size, size);
        QVERIFY(window.sizesAgree);
    }
};

QTEST_GUILESS_MAIN(TestLiveDecode)
#include "tst_live_decode.moc"
