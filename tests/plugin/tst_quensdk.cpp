// libQuenSDK.so loaded with dlopen and called as the program calls it, against a devsim fleet: an NVR,
// an IP camera reached also by its P2P id, and a recorder without channels.

#include "CallbackWaiter.h"
#include "DevsimProcess.h"
#include "Linkwright.h"
#include "LwWire.h"
#include "MediaFrame.h"
#include "Portwarden.h"
#include "QuenSdkLibrary.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Passed to InitSDK. The LAN search reports it back as each device's devcFac.
constexpr int kFamily = 77;
// Error outputs are preset to this value, so a test can tell an error the plug-in left untouched
// from one it wrote.
constexpr int kErrorNotSet = 32; // the program's "no reason" value

// Every callback of one login counts here; after the logout none may come.
struct Activity : Waiter {
    // onLive stops adding frames at 500, so long waits cannot grow this without bound.
    std::vector<mediaframe::FrameHeader> frames;
    std::vector<std::vector<char>> talk;
    std::vector<std::pair<int, int>> positions;
    int playFrames = 0;
    bool ended = false;
    // The test sets closed right after a stop or logout returns. From then on, note counts each
    // callback into afterClose, and the tests expect that count to stay 0.
    std::atomic<bool> closed{false};
    std::atomic<int> afterClose{0};

    // Called outside update, which is why closed and afterClose are atomics.
    void note()
    {
        if (closed)
            ++afterClose;
    }
};

// A frame is stored only when its mediaframe header parses without error and its codec matches the
// dataType the plug-in passed. Tests that count frames therefore count only well-formed, correctly
// labelled ones.
int onLive(int, int dataType, const unsigned char* data, int length, void* user)
{
    auto* a = static_cast<Activity*>(user);
    a->note();
    mediaframe::FrameHeader h;
    const bool ok = mediaframe::readHeader(data, size_t(length), &h) == mediaframe::HeaderError::None &&
                    int(h.codec) == dataType;
    a->update([&] {
        if (ok && a->frames.size() < 500)
            a->frames.push_back(h);
    });
    return 1;
}

// A current position of -1 marks the end of a playback or download. The tests wait on ended.
void onPos(int, int total, int current, void* user)
{
    auto* a = static_cast<Activity*>(user);
    a->note();
    a->update([&] {
        a->positions.emplace_back(total, current);
        if (current == -1)
            a->ended = true;
    });
}

int onPlayData(int, int, const unsigned char*, int, void* user)
{
    auto* a = static_cast<Activity*>(user);
    a->note();
    a->update([&] { ++a->playFrames; });
    return 1;
}

// The bytes are copied, because the test reads them after the callback has returned.
void onTalk(int, const char* data, int length, unsigned char, void* user)
{
    auto* a = static_cast<Activity*>(user);
    a->note();
    a->update([&] { a->talk.emplace_back(data, data + length); });
}

// Receives the event and notice callbacks that pathsThatNeverReachTheDevice registers once for the
// whole test case. Its vectors keep growing across test functions, so a test records their size
// before it triggers anything.
struct Events : Waiter {
    std::vector<int> logins, kinds;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<QList<int>> notices;
    // Set to a login handle after that handle's logout. onEvent then counts any later event for it
    // into afterClose.
    std::atomic<int> closedLogin{0};
    std::atomic<int> afterClose{0};
};

int onEvent(int login, int kind, unsigned char* states, int length, void* user)
{
    auto* e = static_cast<Events*>(user);
    // Until a logout sets closedLogin it stays 0. The tests check every handle is positive, so no
    // event matches before then.
    if (login == e->closedLogin)
        ++e->afterClose;
    e->update([&] {
        e->logins.push_back(login);
        e->kinds.push_back(kind);
        e->rows.emplace_back(states, states + length);
    });
    return 1;
}

int onNotice(int login, int kind, int value, void* user)
{
    auto* e = static_cast<Events*>(user);
    e->update([&] { e->notices.push_back({login, kind, value}); });
    return 0;
}

struct QueryResult : Waiter {
    std::vector<VG_Record_File_Info> entries;
    // Starts at -2, which is neither a real count nor the -1 failure value, so a stale result
    // cannot pass for a callback.
    int count = -2;
    int calls = 0;
};

void onRecords(VG_Record_File_Info* files, int count, void* user)
{
    auto* r = static_cast<QueryResult*>(user);
    r->update([&] {
        r->count = count;
        // std::max keeps the -1 failure count from turning into a negative copy: a failed query
        // leaves entries empty.
        r->entries.assign(files, files + std::max(count, 0));
        ++r->calls;
    });
}

// Converts a time to the 32-bit seconds since the epoch that the query, playback and download
// calls take.
uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

} // namespace

class TestQuenSdk : public QObject {
    Q_OBJECT

    QuenSdkLibrary m_sdk;
    DevsimProcess m_sim;
    int m_nvrPort = 0, m_camPort = 0, m_emptyPort = 0;
    Events m_events;

    // When the caller passes no info or error pointer, local scratch storage is used, so the
    // plug-in always gets valid out-pointers. The default password "secret" matches every fleet
    // device.
    int login(const char* address, int port, const char* password = "secret", int type = 0,
              int* error = nullptr, LOGIN_DEVICE_INFO* info = nullptr)
    {
        LOGIN_DEVICE_INFO scratch{};
        int err = kErrorNotSet;
        return m_sdk.Quenda_LoginDevice(address, port, "admin", password, info ? info : &scratch,
                                        error ? error : &err, type);
    }
    int loginNvr() { return login("127.0.0.1", m_nvrPort); }

    // Starts a record query once the plug-in's query worker is idle. It runs one query at a time, and a
    // query counts as running until its thread is back from the callback: a little after the callback a
    // test waits for, so the next start may still find it busy (-1) for a moment.
    bool startQuery(const VG_Record_Query_Info& q, QueryResult* r)
    {
        // qWaitFor retries for up to 5 s until the start call returns 0. A query still finishing
        // in the worker thus delays the next one instead of failing it.
        return QTest::qWaitFor([&] { return m_sdk.Quenda_QueryRecrodFile(&q, &onRecords, r) == 0; }, 5000);
    }

    QString control(const QString& command) { return m_sim.control(command); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_sdk.load(&error), qPrintable(error));
        // clip_seconds is a fleet-wide setting. nvr has four digital channels, two alarm inputs
        // and one alarm output. cam is an IP camera. empty is an NVR with no digital channels,
        // which the "no channels" login row needs. The serials serve as P2P ids in the logins
        // below, and the macs come back in the LAN search.
        const QString fleet = QStringLiteral(
            "[fleet]\nclip_seconds=1\n"
            "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=4\nalarm_in=2\nalarm_out=1\n"
            "password=secret\nserial=NVRP2P0001\nmodel=ZV-N4\nmac=00:1f:5a:00:00:01\n"
            "[device.cam]\nmain=160x120\nsub=96x64\ntype=ipc\npassword=secret\nserial=CAMP2P77\n"
            "mac=00:1f:5a:00:00:02\n"
            "[device.empty]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=0\npassword=secret\n"
            "serial=EMPTY0001\nmac=00:1f:5a:00:00:03\n");
        QVERIFY2(m_sim.start(fleet), qPrintable(m_sim.error()));
        m_nvrPort = m_sim.port(QStringLiteral("nvr"));
        m_camPort = m_sim.port(QStringLiteral("cam"));
        m_emptyPort = m_sim.port(QStringLiteral("empty"));
        // The device module and the port-mapping module find the fleet's discovery port (the plug-in's
        // copies of both libraries are these very ones: one process, one copy each).
        LW_SetDiscoveryPort(m_sim.discoveryPort());
        // aLogoutDoesNotWaitForAnotherDevicesPortMapping points the port-mapping module at its own
        // socket for a while, then sets it back to this port.
        PORTW_SetDiscoveryPort(m_sim.discoveryPort());
    }

    void cleanupTestCase()
    {
        // The pointer is checked, because cleanup also runs when the load in initTestCase failed.
        if (m_sdk.Quenda_UnInitSDK)
            m_sdk.Quenda_UnInitSDK();
        m_sim.stop();
    }

    // Both lists are sorted before comparing, so order does not matter. Any extra or missing
    // export still fails.
    void exportsExactlyTheInterface()
    {
        QString error;
        QStringList exported = QuenSdkLibrary::exportedNames(QuenSdkLibrary::path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList expected = QuenSdkLibrary::functionNames();
        exported.sort();
        expected.sort();
        QCOMPARE(exported, expected);
    }

    void pathsThatNeverReachTheDevice()
    {
        // Called before the plug-in is initialised: they work on a fresh context.
        int record = 0;
        QVERIFY(!m_sdk.Quenda_IoControl(1, 2, &record, 4));
        // Short texts are accepted. A 300-byte address, or a 300-byte fourth text, is refused.
        QVERIFY(m_sdk.QUENDA_InitP2PServerAddress("p2p.example", 7000, "", "text", 2));
        QVERIFY(m_sdk.QUENDA_InitP2PServerAddress("", 7000, "", "", 2)); // empty: nothing kept, true
        QVERIFY(m_sdk.QUENDA_InitP2PServerAddress("anything", 1, "a", "b", 9));
        const QByteArray longText(300, 'x');
        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress(longText.constData(), 7000, "", "", 2));
        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress("p2p.example", 7000, "", longText.constData(), 2));

        // An id that other plug-ins know but this one does not is refused in both directions.
        char buffer[64] = {};
        QVERIFY(!m_sdk.Quenda_GetDevConfig(1, 5, -1, 0, buffer, 0, 0, 0));
        QVERIFY(!m_sdk.Quenda_SetDevConfig(1, 5, -1, buffer, 0, 0));

        // Stop and control calls with handles that do not exist fail.
        QVERIFY(!m_sdk.Quenda_StopPlayback(12345, 0, 0));
        QVERIFY(!m_sdk.Quenda_SeekPlayBack(12345, 10, 20, 0, 0));
        QVERIFY(!m_sdk.Quenda_StopRealPlay(12345, 0, 0));

        // Event and notice callbacks are registered here, right after InitSDK. QtTest runs slots
        // in declaration order, so every later test can read m_events.
        QVERIFY(m_sdk.Quenda_InitSDK(kFamily));
        // The registration takes a plain void*, so each callback is cast to it and the kind
        // argument tells which callback it is.
        m_sdk.Quenda_SetMessageCallback(QUEN_MSG_EVENT, reinterpret_cast<void*>(&onEvent), &m_events);
        m_sdk.Quenda_SetMessageCallback(QUEN_MSG_NOTICE, reinterpret_cast<void*>(&onNotice), &m_events);
        // Kinds other than 0 and 3 are ignored: the event callback stays ours.
        m_sdk.Quenda_SetMessageCallback(10, nullptr, nullptr);
    }

    void logins_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("error");
        // A row with an empty device name logs in by P2P id with port 0. A refused password
        // reports LW_ERR_WRONG_PASSWORD unchanged; the other refusals leave the error at
        // kErrorNotSet.
        QTest::newRow("good") << "nvr" << QByteArray("127.0.0.1") << QByteArray("secret") << 0 << true
                              << kErrorNotSet;
        QTest::newRow("bad password") << "nvr" << QByteArray("127.0.0.1") << QByteArray("wrong") << 0 << false
                                      << int(LW_ERR_WRONG_PASSWORD);
        QTest::newRow("no channels") << "empty" << QByteArray("127.0.0.1") << QByteArray("secret") << 0
                                     << false << kErrorNotSet;
        QTest::newRow("P2P id") << "" << QByteArray("NVRP2P0001") << QByteArray("secret") << 1 << true
                                << kErrorNotSet;
        QTest::newRow("P2P id, type 17")
            << "" << QByteArray("NVRP2P0001") << QByteArray("secret") << 17 << true << kErrorNotSet;
        QTest::newRow("unknown P2P id")
            << "" << QByteArray("NOSUCHID") << QByteArray("secret") << 1 << false << kErrorNotSet;
        QTest::newRow("tunnel A") << "" << QByteArray("CAMP2P77") << QByteArray("secret") << 5 << true
                                  << kErrorNotSet;
        QTest::newRow("tunnel B") << "" << QByteArray("CAMP2P77") << QByteArray("secret") << 6 << true
                                  << kErrorNotSet;
    }

    void logins()
    {
        QFETCH(QString, device);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, password);
        QFETCH(int, type);
        QFETCH(bool, ok);
        QFETCH(int, error);
        const int port = device.isEmpty() ? 0 : m_sim.port(device);
        int err = kErrorNotSet;
        LOGIN_DEVICE_INFO info{};
        // info is only checked on success. A successful login must report at least one channel and
        // must log out again.
        const int h = login(address.constData(), port, password.constData(), type, &err, &info);
        QCOMPARE(h > 0, ok);
        QCOMPARE(err, error);
        if (h > 0) {
            QVERIFY(info.nTotalChannels >= 1);
            QVERIFY(m_sdk.Quenda_Logout(h));
        }
        if (!device.isEmpty()) // nothing stays logged in, also after a refused login
            QCOMPARE(control(QStringLiteral("connections %1").arg(device)), QStringLiteral("OK 0 0"));
    }

    // A device whose login answer holds counts that make no sense is refused with an error of its own,
    // and nothing stays logged in. The answer is the device's record 17 (LW_DEVICE_INFO).
    void loginRefusesNonsenseCounts_data()
    {
        QTest::addColumn<int>("offset"); // in LW_DEVICE_INFO
        QTest::addColumn<int>("value");
        QTest::newRow("negative digital") << int(offsetof(LW_DEVICE_INFO, digitalChannels)) << -4;
        // 0x7FFFFFFF analog channels plus any positive digital count goes beyond the range of int.
        QTest::newRow("analog + digital overflows")
            << int(offsetof(LW_DEVICE_INFO, analogChannels)) << 0x7FFFFFFF;
        // 257 is one past the 256 channels that alarmsAndNotices expects in an event row.
        QTest::newRow("over the plug-in's channel limit")
            << int(offsetof(LW_DEVICE_INFO, digitalChannels)) << 257;
    }

    // Reads record 17 from the simulator as hex, damages one little-endian int32 at the row's
    // offset, and writes it back. It then logs in against the damaged answer and restores the
    // record.
    void loginRefusesNonsenseCounts()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        const QString reply = control(QStringLiteral("getrecord cam 17 -1"));
        QVERIFY2(reply.startsWith(QStringLiteral("OK ")), qPrintable(reply));
        // mid(3) skips the "OK " prefix of the reply.
        const QByteArray original = QByteArray::fromHex(reply.mid(3).toLatin1());
        QCOMPARE(original.size(), int(sizeof(LW_DEVICE_INFO)));
        QByteArray damaged = original;
        qToLittleEndian<qint32>(value, damaged.data() + offset);
        QCOMPARE(control(QStringLiteral("setrecord cam 17 -1 %1").arg(QString::fromLatin1(damaged.toHex()))),
                 QStringLiteral("OK"));
        int err = kErrorNotSet;
        LOGIN_DEVICE_INFO info{};
        const int h = login("127.0.0.1", m_camPort, "secret", 0, &err, &info);
        // The record is restored before any comparison. A failing QCOMPARE returns at once and
        // would otherwise leave the camera unusable for later tests.
        QCOMPARE(control(QStringLiteral("setrecord cam 17 -1 %1").arg(QString::fromLatin1(original.toHex()))),
                 QStringLiteral("OK"));
        QCOMPARE(h, 0);
        QCOMPARE(err, QUEN_ERR_BAD_DEVICE_INFO);
        QCOMPARE(control(QStringLiteral("connections cam")), QStringLiteral("OK 0 0"));
        // The same device with its answer restored logs in.
        const int again = login("127.0.0.1", m_camPort);
        QVERIFY(again > 0);
        QVERIFY(m_sdk.Quenda_Logout(again));
    }

    void loginReportsTheDevice()
    {
        LOGIN_DEVICE_INFO info{};
        // A marker in a reserved field. Comparing it after the login shows the plug-in leaves that
        // field as the caller set it.
        info.nReserved24 = 55;
        const int h = login("127.0.0.1", m_nvrPort, "secret", 0, nullptr, &info);
        QVERIFY(h > 0);
        QCOMPARE(info.nTotalChannels, 4);
        QCOMPARE(info.nDigitalChannels, 4);
        QCOMPARE(info.nVideoChannels, 4);
        QCOMPARE(info.nAlarmInputs, 2);
        QCOMPARE(info.nAlarmOutputs, 1);
        QCOMPARE(info.nDeviceKind, QUEN_DEVKIND_NVR);
        QCOMPARE(info.nReserved24, 55);
        QVERIFY(m_sdk.Quenda_Logout(h));
        // The camera, through the second tunnel.
        const int c = login("CAMP2P77", 0, "secret", QUEN_LOGIN_TUNNEL_B, nullptr, &info);
        QVERIFY(c > 0);
        QCOMPARE(info.nDeviceKind, QUEN_DEVKIND_IPC);
        QVERIFY(m_sdk.Quenda_Logout(c));
        // A second logout of the same handle fails.
        QVERIFY(!m_sdk.Quenda_Logout(c)); // its alarm channel is gone
    }

    void kelvaP2PThroughPortMapping()
    {
        // No port-mapping server configured: the mapping finds no server and the error stays unset.
        int err = kErrorNotSet;
        QCOMPARE(login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err), 0);
        QCOMPARE(err, kErrorNotSet);

        // Texts beyond their fields are refused and keep nothing.
        const QByteArray longAccount(64, 'a');
        // A 64-byte account does not fit and nothing is stored. The login that follows still finds
        // no server and leaves the error untouched.
        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress("127.0.0.1", 0, longAccount.constData(), "pw", 3));
        QCOMPARE(login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err), 0);
        QCOMPARE(err, kErrorNotSet);

        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress("127.0.0.1", 0, "account", "pw", 3)); // false, but kept
        LOGIN_DEVICE_INFO info{};
        const int h = login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err, &info);
        QVERIFY(h > 0);
        QCOMPARE(info.nDeviceKind, QUEN_DEVKIND_IPC);
        // Live video through the mapped port.
        Activity a;
        const int s = m_sdk.Quenda_StartRealPlay(h, 0, 0, 0, &onLive, &a, &err);
        QVERIFY(s > 0);
        // The test waits for three well-formed frames, which proves video arrives through the
        // mapping before the stream is stopped.
        QVERIFY(a.waitFor([&] { return a.frames.size() >= 3; }));
        QVERIFY(m_sdk.Quenda_StopRealPlay(s, h, 0));

        // The device is logged in already: a second login over the mapping is refused, error untouched.
        err = kErrorNotSet;
        QCOMPARE(login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err), 0);
        QCOMPARE(err, kErrorNotSet);
        QVERIFY(m_sdk.Quenda_Logout(h));
        // After the logout it logs in again.
        const int again = login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err);
        QVERIFY(again > 0);
        QVERIFY(m_sdk.Quenda_Logout(again));
        // After both logouts the camera has no connections left.
        QCOMPARE(control(QStringLiteral("connections cam")), QStringLiteral("OK 0 0"));
    }

    void kelvaP2PErrorsAreTranslated_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("error");
        // Each id makes the mapping fail in its own way, and each must come back as its own
        // QUEN_ERR code. An id longer than its field fails with the error left unset.
        QTest::newRow("account refused") << QByteArray("PWERR-63101") << QUEN_ERR_P2P_NO_SUCH_USER;
        QTest::newRow("device refused") << QByteArray("PWERR-63102") << QUEN_ERR_P2P_WRONG_PASSWORD;
        QTest::newRow("device offline") << QByteArray("NOSUCHDEVICE") << QUEN_ERR_P2P_HOST_NOT_FOUND;
        QTest::newRow("id beyond its field") << QByteArray(64, 'x') << kErrorNotSet;
    }

    void kelvaP2PErrorsAreTranslated()
    {
        QFETCH(QByteArray, id);
        QFETCH(int, error);
        // The server is set again for each row. As in kelvaP2PThroughPortMapping, the call returns
        // false.
        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress("127.0.0.1", 0, "account", "pw", 3));
        int err = kErrorNotSet;
        QCOMPARE(login(id.constData(), 0, "secret", QUEN_LOGIN_KELVAP2P, &err), 0);
        QCOMPARE(err, error);
    }

    void aLogoutDoesNotWaitForAnotherDevicesPortMapping()
    {
        QVERIFY(!m_sdk.QUENDA_InitP2PServerAddress("127.0.0.1", 0, "account", "pw", 3));
        int err = kErrorNotSet;
        const int h = login("CAMP2P77", 0, "secret", QUEN_LOGIN_KELVAP2P, &err);
        QVERIFY(h > 0);

        // Another device's mapping waits for a relay that answers only when the test lets it.
        const int relay = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Binding with port 0 lets the kernel choose a free port, and getsockname reads back which
        // one.
        QVERIFY(relay >= 0 && bind(relay, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                getsockname(relay, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
        PORTW_SetDiscoveryPort(ntohs(addr.sin_port));
        struct Done : Waiter {
            bool mapped = false, loggedOut = false;
        } done;
        std::thread mapping([&] {
            int e = kErrorNotSet;
            login("SLOWRELAY1", 0, "secret", QUEN_LOGIN_KELVAP2P, &e);
            done.update([&] { done.mapped = true; });
        });
        uint8_t request[lwwire::kMaxDatagramBytes];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        pollfd p{relay, POLLIN, 0};
        // The test waits up to 5 s for the mapping thread's request. from keeps the sender's
        // address for the reply.
        const bool asked =
            poll(&p, 1, 5000) == 1 &&
            recvfrom(relay, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLen) > 0;

        // The logout of the mapped device does not wait for that mapping.
        std::thread logout([&] {
            m_sdk.Quenda_Logout(h);
            done.update([&] { done.loggedOut = true; });
        });
        // The logout of the camera, which is already logged in, runs on its own thread. It must
        // finish within 3 s while the other mapping is still blocked.
        const bool loggedOutAtOnce = done.waitFor([&] { return done.loggedOut; }, 3000);
        // This is read right after that wait. If it is true, the logout finished while the mapping
        // still waited for the relay.
        const bool mappingStillWaiting = !done.mapped;

        // The relay answers: no such device.
        lwwire::BodyWriter answer;
        // The reply body is an error code followed by a zero u32. It is sent as a ResolveId
        // answer, with kAnswerBit set, to the request's source address.
        answer.i32(LW_ERR_HOST_NOT_FOUND).u32(0);
        const std::vector<uint8_t> dgram = lwwire::makeDatagram(
            uint16_t(uint16_t(lwwire::DiscoveryType::ResolveId) | lwwire::kAnswerBit), answer.take());
        if (asked)
            sendto(relay, dgram.data(), dgram.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        // Both threads are joined and the discovery port is restored before any check. An early
        // QVERIFY return would otherwise leave threads running and the port pointed at a closed
        // socket.
        mapping.join();
        logout.join();
        close(relay);
        PORTW_SetDiscoveryPort(m_sim.discoveryPort());
        QVERIFY(asked);
        QVERIFY(mappingStillWaiting);
        QVERIFY2(loggedOutAtOnce, "the logout waited for another device's port mapping");
        QCOMPARE(control(QStringLiteral("connections cam")), QStringLiteral("OK 0 0"));
    }

    void liveDataReachesTheCallback_data()
    {
        QTest::addColumn<int>("streamType");
        QTest::addColumn<QSize>("size");
        // Stream types 0, 1 and 5 are expected to give the main size; 2 and 4 give the sub size.
        QTest::newRow("main (0)") << 0 << QSize(160, 120);
        QTest::newRow("main (1)") << 1 << QSize(160, 120);
        QTest::newRow("sub (2)") << 2 << QSize(96, 64);
        QTest::newRow("sub (4)") << 4 << QSize(96, 64);
        QTest::newRow("main (5)") << 5 << QSize(160, 120);
    }

    void liveDataReachesTheCallback()
    {
        QFETCH(int, streamType);
        QFETCH(QSize, size);
        Activity a;
        const int h = loginNvr();
        QVERIFY(h > 0);
        int err = kErrorNotSet;
        const int s = m_sdk.Quenda_StartRealPlay(h, 1, streamType, 0, &onLive, &a, &err);
        QVERIFY(s > 0);
        QVERIFY(a.waitFor([&] { return a.frames.size() >= 5; }));
        {
            // The lock is needed because the stream is still running, and onLive keeps appending
            // under the same mutex.
            std::lock_guard<std::mutex> lock(a.m);
            // The stream can carry frames that are not video. The size is taken from the first
            // video frame.
            const auto video =
                std::find_if(a.frames.begin(), a.frames.end(),
                             [](const mediaframe::FrameHeader& f) { return mediaframe::isVideo(f.codec); });
            QVERIFY(video != a.frames.end());
            QCOMPARE(QSize(video->width, video->height), size);
        }
        // Both calls act on the running stream and return 1.
        QCOMPARE(m_sdk.Quenda_MakeKeyFrame(h, 1, streamType), 1);
        QCOMPARE(m_sdk.QUENDA_AudioEnableSend(s, 1), 1);
        QVERIFY(m_sdk.Quenda_StopRealPlay(s, h, 1));
        // closed is set after the first stop returns. The second stop of the same handle fails,
        // and afterClose must stay 0 through the logout.
        a.closed = true;
        QVERIFY(!m_sdk.Quenda_StopRealPlay(s, h, 1));
        QVERIFY(m_sdk.Quenda_Logout(h));
        QCOMPARE(a.afterClose.load(), 0);
    }

    void refusedAndSilentStreams()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        int err = kErrorNotSet;
        // Channel 9 does not exist on the four-channel NVR. The device's LW error comes back
        // unchanged and no handle is issued.
        QCOMPARE(m_sdk.Quenda_StartRealPlay(h, 9, 0, 0, &onLive, nullptr, &err), 0);
        QCOMPARE(err, int(LW_ERR_CHANNEL_NOT_EXIST));
        // A stream without a user value opens, and its frames are not handed on.
        Activity a;
        // Started with a null user value: the open must still succeed, and onLive is never given a
        // null Activity.
        const int s = m_sdk.Quenda_StartRealPlay(h, 0, 0, 0, &onLive, nullptr, &err);
        QVERIFY(s > 0);
        QVERIFY(m_sdk.Quenda_StopRealPlay(s, h, 0));
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void ptzAndMouseReachTheDevice_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("logged"); // channel command x y z flag
        // The expected columns show the plug-in turning each code into a device command and
        // rearranging p0, p1 and p2 (3, 7, 9 here) as it needs. An empty column means the code is
        // refused and nothing is sent.
        QTest::newRow("up, speed 7") << 0 << 0 << "2 0 4 3 9 0";
        QTest::newRow("diagonal") << 33 << 0 << "2 6 4 4 9 0";
        QTest::newRow("zoom") << 4 << 0 << "2 9 7 3 9 0";
        QTest::newRow("tour stop") << 14 << 1 << "2 29 3 7 9 1";
        QTest::newRow("pattern record") << 46 << 0 << "2 14 3 7 9 0";
        QTest::newRow("pattern record end") << 47 << 0 << "2 15 3 7 9 0";
        QTest::newRow("pattern run") << 48 << 0 << "2 16 3 7 9 0";
        QTest::newRow("pattern stop") << 49 << 0 << "2 31 3 7 9 0";
        QTest::newRow("aux on") << 53 << 0 << "2 33 3 7 9 0";
        QTest::newRow("aux off") << 54 << 0 << "2 34 3 7 9 0";
        QTest::newRow("preset read without a list") << 10 << 0 << "";
        QTest::newRow("no mapping") << 50 << 0 << "";
    }

    void ptzAndMouseReachTheDevice()
    {
        QFETCH(int, code);
        QFETCH(int, flag);
        QFETCH(QString, logged);
        const int h = loginNvr();
        QVERIFY(h > 0);
        // Read first, so that for a refused code the test can show lastptz still holds the
        // previous command.
        const QString before = control(QStringLiteral("lastptz nvr"));
        PtzCommandParam p{};
        p.p0 = 3;
        p.p1 = 7;
        p.p2 = 9;
        p.byFlag = uint8_t(flag);
        // The call must return true exactly when a command is expected on the device.
        QCOMPARE(m_sdk.Quenda_SendPtzCtrl(h, 2, code, &p, nullptr, 0, 0), !logged.isEmpty());
        QCOMPARE(control(QStringLiteral("lastptz nvr")),
                 logged.isEmpty() ? before : QStringLiteral("OK ") + logged);

        // The three values are echoed back unchanged by lastmouse.
        QUEN_MOUSE_CLICK click{120, 45, 2};
        QCOMPARE(m_sdk.QUENDA_MouseClick(h, &click), 1);
        QCOMPARE(control(QStringLiteral("lastmouse nvr")), QStringLiteral("OK 120 45 2"));
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    // The presets set on a channel are read back (command 10) as the program's list: numbers
    // ascending, the channel filled in; a cleared one is gone, other channels keep theirs apart.
    void presetListReadBack()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        // Code 12 sets the preset in p1, 13 clears it, and 10 reads the channel's list into data.
        auto send = [&](int channel, int code, int preset, void* data = nullptr) {
            PtzCommandParam p{};
            p.p1 = preset;
            return m_sdk.Quenda_SendPtzCtrl(h, channel, code, &p, data, 0, 0);
        };
        // Presets are set out of order (9, 3, 200, 7). The read-back must sort them to 3, 7, 9
        // once 200 is cleared.
        for (int preset : {9, 3, 200, 7})
            QVERIFY(send(2, 12, preset));
        QVERIFY(send(2, 13, 200));
        QVERIFY(send(1, 12, 4));
        auto list = std::make_unique<QUEN_PTZ_PRESET_LIST>();
        // The list is filled with 0xAB first, so any field the plug-in fails to write stands out.
        std::memset(list.get(), 0xAB, sizeof *list);
        QVERIFY(send(2, 10, 0, list.get()));
        QCOMPARE(list->nCount, 3);
        QList<int> numbers;
        for (int i = 0; i < list->nCount; ++i) {
            numbers << list->presets[i].byPresetNo;
            QCOMPARE(int(list->presets[i].byChannel), 2);
            QCOMPARE(list->presets[i].szName[0], '\0');
        }
        QCOMPARE(numbers, (QList<int>{3, 7, 9}));
        QCOMPARE(int(list->presets[3].byPresetNo), 0); // the rest is cleared
        QVERIFY(send(1, 10, 0, list.get()));
        QCOMPARE(list->nCount, 1);
        // Channel 9 does not exist, so reading its list fails.
        QVERIFY(!send(9, 10, 0, list.get())); // no such channel
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void recordQueryPagesThroughADay()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        // devsim records 10-minute files starting at five past; the first and the last file of a day
        // run across midnight.
        const QDate day = QDate::currentDate().addDays(-1);
        VG_Record_Query_Info q{};
        q.nLoginHandle = h;
        // An arbitrary id that every returned entry must carry back.
        q.nDeviceId = 4711;
        q.nChannel = 1;
        q.tBegin = T(QDateTime(day, QTime(0, 0)));
        q.tEnd = T(QDateTime(day, QTime(23, 59, 59)));
        // 320 is above the 145 files of a day, so the limit cuts nothing.
        q.nMaxEntries = 320;
        QueryResult r;
        QVERIFY(startQuery(q, &r));
        QVERIFY(r.waitFor([&] { return r.calls == 1; }, 20000));
        std::lock_guard<std::mutex> lock(r.m);
        // 145 files: one starts at 23:55 the day before and runs into the day, then one every ten
        // minutes from 00:05 through 23:55 (144 starts).
        QCOMPARE(r.count, 145); // three pages of the device
        const VG_Record_File_Info& first = r.entries.front();
        QCOMPARE(first.tStart, T(QDateTime(day.addDays(-1), QTime(23, 55))));
        QCOMPARE(first.tEnd, T(QDateTime(day, QTime(0, 5))));
        const VG_Record_File_Info& last = r.entries.back();
        QCOMPARE(last.tStart, T(QDateTime(day, QTime(23, 55))));
        QCOMPARE(last.tEnd, q.tEnd); // cut at the end of the day
        // The entries must be contiguous: each file starts where the previous one ends.
        for (size_t i = 1; i < r.entries.size(); ++i)
            QCOMPARE(r.entries[i].tStart, r.entries[i - 1].tEnd);
        QCOMPARE(first.nDeviceId, 4711);
        QCOMPARE(int(first.byChannel), 1);
        QVERIFY(first.nFileSize > 0);
        QVERIFY(QByteArray(first.szFileName).endsWith(".zrec"));
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void recordQueryLimitsAndFailures()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        const QDate day = QDate::currentDate().addDays(-1);
        VG_Record_Query_Info q{};
        q.nLoginHandle = h;
        q.nChannel = 0;
        q.tBegin = T(QDateTime(day, QTime(8, 0)));
        q.tEnd = T(QDateTime(day, QTime(20, 0)));
        // Twelve hours hold far more than ten files, so the count shows nMaxEntries capping the
        // result.
        q.nMaxEntries = 10;
        QueryResult r;
        QVERIFY(startQuery(q, &r));
        QVERIFY(r.waitFor([&] { return r.calls == 1; }, 20000));
        QCOMPARE(r.count, 10);

        // A device that cannot answer: the callback still comes, with -1.
        QVERIFY(m_sdk.Quenda_Logout(h));
        QueryResult failed;
        QVERIFY(startQuery(q, &failed));
        QVERIFY(failed.waitFor([&] { return failed.calls == 1; }, 20000));
        QCOMPARE(failed.count, -1);
        // A null query is refused at once with -1, without a callback.
        QCOMPARE(m_sdk.Quenda_QueryRecrodFile(nullptr, &onRecords, &failed), -1);
    }

    void playbackByTimeToTheEnd()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        Activity a;
        const QDateTime start(QDate::currentDate().addDays(-1), QTime(12, 0));
        // An 8 s span, so the first position callback reports a total of 8.
        const int p = m_sdk.Quenda_PlaybackByTime(h, 0, T(start), T(start.addSecs(8)), &onPos, &onPlayData,
                                                  &a, nullptr, 0);
        QVERIFY(p > 0);
        QVERIFY(m_sdk.Quenda_PlaybackControl(p, 1, 4)); // 16x: 8 s of recording in half a second
        // Pausing and then resuming must both succeed on a running playback.
        QVERIFY(m_sdk.Quenda_PausePlayback(p, 0, 0, 1));
        QVERIFY(m_sdk.Quenda_PausePlayback(p, 0, 0, 0));
        // As the calls here and in playbackByFileAndDownloads show, a seek takes either a time or
        // a byte offset, with -1 for the one not used. Giving both is refused.
        QVERIFY(m_sdk.Quenda_SeekPlayBack(p, 2, -1, 0, 0)); // two seconds into the span
        QVERIFY(!m_sdk.Quenda_SeekPlayBack(p, 2, 4096, 0, 0));
        QVERIFY(a.waitFor([&] { return a.ended; }, 15000));
        {
            std::lock_guard<std::mutex> lock(a.m);
            QVERIFY(a.playFrames > 25);
            QCOMPARE(a.positions.front().first, 8);
            QCOMPARE(a.positions.back().second, -1);
        }
        QVERIFY(m_sdk.Quenda_StopPlayback(p, 0, 0));
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void playbackByFileAndDownloads()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        const QDate day = QDate::currentDate().addDays(-1);
        VG_Record_Query_Info q{};
        q.nLoginHandle = h;
        q.nChannel = 2;
        q.tBegin = T(QDateTime(day, QTime(10, 0)));
        q.tEnd = T(QDateTime(day, QTime(10, 30)));
        q.nMaxEntries = 4;
        QueryResult r;
        QVERIFY(startQuery(q, &r));
        QVERIFY(r.waitFor([&] { return r.calls == 1; }, 20000));
        QVERIFY(r.count > 0);
        const VG_Record_File_Info entry = r.entries[0];

        // By file: the entry's channel counts, not the argument.
        Activity play;
        // Channel 99 does not exist. The playback still opens, because the entry's channel is used
        // instead.
        const int p = m_sdk.Quenda_PlaybackByRecordFile(h, 99, &entry, &onPos, &onPlayData, &play);
        QVERIFY(p > 0);
        QVERIFY(m_sdk.Quenda_SeekPlayBack(p, -1, entry.nFileSize / 2, 0, 0));
        QVERIFY(play.waitFor([&] { return play.playFrames > 10; }));
        QVERIFY(m_sdk.Quenda_StopPlayback(p, 0, 0));

        QTemporaryDir dir;
        // Waits for the end position, stops the download, then parses the written file and counts
        // its frames. The expected counts assume 25 frames per second of recording.
        auto checkDownload = [&](const QString& path, Activity& a, int handle, qint64 frames) {
            QVERIFY(handle > 0);
            QVERIFY(a.waitFor([&] { return a.ended; }, 20000));
            QVERIFY(m_sdk.Quenda_StopDownLoad(handle, 0, 0));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            mediaframe::FrameParser parser;
            QVERIFY(parser.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
            mediaframe::FrameHeader fh;
            const uint8_t* payload = nullptr;
            qint64 count = 0;
            while (parser.next(&fh, &payload) == mediaframe::FrameParser::Result::Frame)
                ++count;
            QCOMPARE(count, frames);
        };
        Activity byFile;
        const QString filePath = dir.filePath(QStringLiteral("by-file.zvmf"));
        const int d =
            m_sdk.Quenda_DownLoadByRecordFile(h, 0, &entry, filePath.toUtf8().constData(), &onPos, &byFile);
        // The expected count is the entry's length in seconds times 25.
        checkDownload(filePath, byFile, d, qint64(entry.tEnd - entry.tStart) * 25);

        Activity byTime;
        const QString timePath = dir.filePath(QStringLiteral("by-time.zvmf"));
        const QDateTime from(day, QTime(10, 1));
        const int t = m_sdk.QUENDA_DownLoadByTime(h, 2, T(from), T(from.addSecs(20)), 0,
                                                  timePath.toUtf8().constData(), 0, &onPos, &byTime, 0);
        // 20 seconds at 25 frames each is 500 frames.
        checkDownload(timePath, byTime, t, 20 * 25);
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void talkRoundTrip()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        Activity a;
        const char format[16] = {};
        const int t = m_sdk.Quenda_StartTalk(h, format, &onTalk, &a);
        QVERIFY(t > 0);
        // One talk frame: the 8-byte talk header, then 160 bytes of A-law.
        std::vector<char> frame = {0, 0, 1, char(0xF0), 14, 2, char(160), 0};
        // The payload bytes differ from one position to the next, so the echo comparison also
        // catches shifted or reordered bytes.
        for (int i = 0; i < 160; ++i)
            frame.push_back(char(0xD5 ^ i));
        QVERIFY(m_sdk.Quenda_SendTalkData(t, frame.data(), int(frame.size())));
        QVERIFY(a.waitFor([&] { return !a.talk.empty(); }));
        {
            std::lock_guard<std::mutex> lock(a.m);
            const std::vector<char>& echo = a.talk[0];
            // The echo carries a mediaframe header of kHeaderSize in place of the 8-byte talk
            // header. Only the 160 payload bytes are compared.
            QCOMPARE(echo.size(), mediaframe::kHeaderSize + 160);
            QCOMPARE(memcmp(echo.data() + mediaframe::kHeaderSize, frame.data() + 8, 160), 0);
        }
        QCOMPARE(m_sdk.Quenda_StopTalk(t, 0), 1);
        // After StopTalk the handle is gone, so sending on it fails.
        QVERIFY(!m_sdk.Quenda_SendTalkData(t, frame.data(), int(frame.size())));
        QVERIFY(m_sdk.Quenda_Logout(h));
    }

    void timeSyncSetsTheDeviceClock()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        // Put the device's clock years off, straight through the device module.
        LW_DEVICE_TIME old{2001, 2, 3, 0, 4, 5, 6, 0};
        QCOMPARE(LW_SetConfig(h, 45, -1, &old, sizeof old, 2000), 1);
        QVERIFY(control(QStringLiteral("time nvr")).startsWith(QStringLiteral("OK 2001-02-03")));
        QVERIFY(m_sdk.Quenda_SynDeviceTime(h));
        const QDateTime device = QDateTime::fromString(control(QStringLiteral("time nvr")).mid(3),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The synced clock must be within 5 s of the host's clock.
        QVERIFY(qAbs(device.secsTo(QDateTime::currentDateTime())) <= 5);
        QVERIFY(m_sdk.Quenda_Logout(h));
        // The handle is gone after the logout, so the sync fails.
        QVERIFY(!m_sdk.Quenda_SynDeviceTime(h));
    }

    void lanSearchAndNetworkSetup()
    {
        std::vector<SEARCH_DEVICE_INFO> list(100);
        // Preset to -5, so a search that never writes the count shows up.
        int count = -5;
        QVERIFY(m_sdk.Quenda_SearchDevice(list.data(), &count, 300));
        QCOMPARE(count, 3);
        QMap<int, SEARCH_DEVICE_INFO> byPort;
        for (int i = 0; i < count; ++i)
            byPort[list[size_t(i)].nPort] = list[size_t(i)];
        // Devices are keyed by port, since the search can report them in any order.
        QVERIFY(byPort.contains(m_nvrPort) && byPort.contains(m_camPort) && byPort.contains(m_emptyPort));
        const SEARCH_DEVICE_INFO& nvr = byPort[m_nvrPort];
        QCOMPARE(nvr.devcType, QUEN_DEVKIND_NVR);
        QCOMPARE(byPort[m_camPort].devcType, QUEN_DEVKIND_IPC);
        QCOMPARE(nvr.devcFac, kFamily);
        QCOMPARE(QByteArray(nvr.szDevIP), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(nvr.szDevName), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(nvr.szMac), QByteArray("00:1f:5a:00:00:01"));
        QCOMPARE(QByteArray(nvr.szUserName), QByteArray("admin"));
        // The search reports the user name but an empty password.
        QCOMPARE(nvr.szPassWord[0], '\0');
        QCOMPARE(nvr.netCommon.nPort, m_nvrPort);

        // A new gateway for the found NVR, whatever kind, channel and wait the caller gives.
        VG_CONFIG_NET_COMMON block = nvr.netCommon;
        const uint8_t gateway[4] = {127, 0, 0, 254};
        std::memcpy(block.byGateway, gateway, 4);
        // The kind, channel and wait are arbitrary; the change is checked below by logging in and
        // reading the gateway back.
        QCOMPARE(m_sdk.QUENDA_SetConfigOverNet(7, 3, &block, int(sizeof block), 1), 1);
        const int h = loginNvr();
        QVERIFY(h > 0);
        VG_CONFIG_NET_COMMON now{};
        int got = 0;
        QCOMPARE(LW_GetConfig(h, 20, -1, &now, sizeof now, &got, 2000), 1);
        QCOMPARE(memcmp(now.byGateway, gateway, 4), 0);
        QVERIFY(m_sdk.Quenda_Logout(h));
        // No device has this mac, so the call returns neither success (1) nor 0.
        std::strcpy(block.szMac, "00:00:00:00:00:00"); // no such device answers
        const int r = m_sdk.QUENDA_SetConfigOverNet(1, -1, &block, int(sizeof block), 10000);
        QVERIFY(r != 0 && r != 1);

        // Searching with a null list fails.
        QVERIFY(!m_sdk.Quenda_SearchDevice(nullptr, &count, 300));
    }

    void alarmsAndNotices()
    {
        const int h = loginNvr();
        QVERIFY(h > 0);
        auto alarm = [&](int channel, int type, int status) {
            QCOMPARE(control(QStringLiteral("alarm nvr %1 %2 %3").arg(channel).arg(type).arg(status)),
                     QStringLiteral("OK 1"));
        };
        // m_events still holds events from earlier tests, so only entries after this size are
        // checked.
        size_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(m_events.m);
            seen = m_events.kinds.size();
        }
        alarm(2, 4, 0);   // motion on channel 2 began
        alarm(256, 4, 0); // beyond the channels a login can report: dropped
        alarm(1, 3, 0);   // a type without an event kind: dropped
        alarm(1, 5, 0);   // video loss on channel 1
        alarm(2, 4, 1);   // motion on channel 2 ended
        // Five alarms are raised, but two are dropped, so exactly three events are expected.
        QVERIFY(m_events.waitFor([&] { return m_events.kinds.size() >= seen + 3; }));
        {
            std::lock_guard<std::mutex> lock(m_events.m);
            QCOMPARE(m_events.kinds.size(), seen + 3);
            QCOMPARE(m_events.kinds[seen], QUEN_EVENT_MOTION);
            // A row is indexed by channel: the motion on channel 2 sets byte 2, and the video loss
            // on channel 1 sets byte 1.
            QCOMPARE(int(m_events.rows[seen][2]), 1);
            QCOMPARE(m_events.kinds[seen + 1], QUEN_EVENT_VIDEO_LOSS);
            QCOMPARE(int(m_events.rows[seen + 1][1]), 1);
            QCOMPARE(m_events.kinds[seen + 2], QUEN_EVENT_MOTION);
            // A row covers every channel a login can report (256).
            QCOMPARE(m_events.rows[seen + 2], std::vector<uint8_t>(256, 0));
            QCOMPARE(m_events.logins[seen], h);
        }
        // A lost link reaches the notice callback.
        QCOMPARE(control(QStringLiteral("drop nvr")), QStringLiteral("OK 1"));
        // The test waits until the dropped link reaches the notice callback.
        QVERIFY(m_events.waitFor([&] { return !m_events.notices.empty(); }));
        {
            std::lock_guard<std::mutex> lock(m_events.m);
            QCOMPARE(m_events.notices.back().value(0), h);
            QCOMPARE(m_events.notices.back().value(1), int(LW_NOTICE_DISCONNECTED));
        }
        // The result is not checked, because the link was dropped just before.
        m_sdk.Quenda_Logout(h);
    }

    void logoutStopsEveryCallback()
    {
        Activity a;
        const int h = loginNvr();
        QVERIFY(h > 0);
        int err = 0;
        const int s = m_sdk.Quenda_StartRealPlay(h, 0, 0, 0, &onLive, &a, &err);
        QVERIFY(s > 0);
        const int t = m_sdk.Quenda_StartTalk(h, nullptr, &onTalk, &a);
        QVERIFY(t > 0);
        const QDateTime start(QDate::currentDate().addDays(-1), QTime(9, 0));
        const int p = m_sdk.Quenda_PlaybackByTime(h, 1, T(start), T(start.addSecs(3600)), &onPos, &onPlayData,
                                                  &a, nullptr, 0);
        QVERIFY(p > 0);
        QVERIFY(a.waitFor([&] { return a.frames.size() > 3 && a.playFrames > 3; }));
        // Alarms keep coming while the logout runs (the thread is joined also when a check fails).
        struct AlarmFeeder {
            std::atomic<bool> stop{false};
            std::thread thread;
            ~AlarmFeeder()
            {
                stop = true;
                if (thread.joinable())
                    thread.join();
            }
        } alarms;
        alarms.thread = std::thread([&] {
            while (!alarms.stop)
                m_sim.control(QStringLiteral("alarm nvr 3 4 0"), 500);
        });
        // Waits until an alarm from this login has reached the event callback, so events are known
        // to be flowing when the logout starts.
        QVERIFY(m_events.waitFor([&] { return !m_events.logins.empty() && m_events.logins.back() == h; }));

        m_sdk.Quenda_Logout(h);
        // Both flags are set after Logout returns. Any callback counted from here on came after
        // the logout had finished.
        a.closed = true;
        m_events.closedLogin = h;
        // Whatever is still on its way must not come out any more.
        QTest::qWait(300);
        alarms.stop = true;
        alarms.thread.join();
        QCOMPARE(a.afterClose.load(), 0);
        QCOMPARE(m_events.afterClose.load(), 0);
        QCOMPARE(control(QStringLiteral("connections nvr")), QStringLiteral("OK 0 0"));
    }

    void uninitLeavesAFreshPlugin()
    {
        // After UnInitSDK, a new InitSDK and login must work as on a fresh plug-in.
        // cleanupTestCase uninitialises it once more at the end.
        m_sdk.Quenda_UnInitSDK();
        QVERIFY(m_sdk.Quenda_InitSDK(kFamily));
        const int h = loginNvr();
        QVERIFY(h > 0);
        QVERIFY(m_sdk.Quenda_Logout(h));
    }
};

QTEST_GUILESS_MAIN(TestQuenSdk)
#include "tst_quensdk.moc"
