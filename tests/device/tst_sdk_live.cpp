// End to end through the registry: the program's bin/SDK loaded by SdkRegistry, a login to devsim's
// "Demo DVR" through NetSdkApi, and a live stream whose data reaches the callback on the plug-in's
// thread. The device is the default fleet's, served on free ports so that parallel tests never collide.
#include "TestPaths.h"
#include <QDir>
#include <QtTest>
#include <atomic>

#include "CallbackWaiter.h"
#include "DevsimProcess.h"
#include "SdkRegistry.h"

namespace {

const char* const kDemoDvr = "[fleet]\nclip_seconds=1\n"
                             "[device.Demo DVR]\ntype=dvr\nanalog=4\ndigital=0\nalarm_in=4\nalarm_out=1\n"
                             "firmware=V2.61.R12\nbuild=2016-12-20 09:00:00\nmodel=ZV-D7104\n"
                             "serial=ZVD7104A0001\nmac=00:1f:5a:00:00:04\naudio=1\n";

struct LiveData : Waiter {
    int frames = 0;
    qint64 bytes = 0;
    int lastType = -1;
};

int OnLiveData(int, int dataType, const unsigned char* data, int length, void* user)
{
    auto* live = static_cast<LiveData*>(user);
    if (data && length > 0)
        live->update([&] {
            ++live->frames;
            live->bytes += length;
            live->lastType = dataType;
        });
    return 1;
}

} // namespace

class TestSdkLive : public QObject {
    Q_OBJECT

private slots:
    void liveStreamThroughTheRegistry()
    {
        DevsimProcess sim;
        QVERIFY2(sim.start(QString::fromLatin1(kDemoDvr)), qPrintable(sim.error()));

        SdkRegistry registry(TestPaths::BinDir());
        QCOMPARE(registry.LoadAll(), 0);
        NetSdkApi* net = registry.GetNetSdk(0);
        QVERIFY(net);

        LOGIN_DEVICE_INFO info{};
        int error = 32;
        const int login = net->LoginDevice("127.0.0.1", sim.port(QStringLiteral("Demo DVR")), "admin",
                                           "admin", &info, &error, QUEN_LOGIN_DIRECT);
        QVERIFY2(login > 0, qPrintable(QStringLiteral("login error %1").arg(error)));
        QCOMPARE(info.nTotalChannels, 4);

        LiveData live;
        int streamError = 0;
        const int stream = net->StartRealPlay(login, 0, 0, 0, &OnLiveData, &live, &streamError);
        QVERIFY2(stream > 0, qPrintable(QStringLiteral("stream error %1").arg(streamError)));
        const bool arrived = live.waitFor([&] { return live.frames >= 10; }, 20000);
        QVERIFY(net->StopRealPlay(stream, login, 0));
        net->Logout(login);
        QVERIFY2(arrived, qPrintable(QStringLiteral("%1 frames").arg(live.frames)));
        QVERIFY(live.bytes > 10 * 32); // more than the frame headers alone
    }
};

QTEST_GUILESS_MAIN(TestSdkLive)
#include "tst_sdk_live.moc"
