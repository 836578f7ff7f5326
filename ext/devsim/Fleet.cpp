/*
 * Owns the simulated fleet. It encodes the shared clips up front and creates one SimDevice per
 * configured spec. It then serves three loopback endpoints: UDP discovery, the DDNS responder and
 * a line-based TCP control port. One precise timer drives every device connection. start() binds
 * everything before the timer runs, and the control port's text commands let tests inject faults,
 * seed and read configuration records, and query counters.
 */
#include "Fleet.h"

#include "Linkwright.h"
#include "LwWire.h"
#include "SimDevice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr int kTickMs = 5;                            // pacing granularity; a 25 fps frame is due every 40 ms
constexpr int kMaxControlLineBytes = 2 * 1024 * 1024; // setrecord carries a record as hex

// Sums the process's user and system CPU time in microseconds. For example, 1 s + 250000 µs user
// and 0 s + 500000 µs system gives 1750000.
qint64 cpuUs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return qint64(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000 + ru.ru_utime.tv_usec +
           ru.ru_stime.tv_usec;
}

} // namespace

Fleet::Fleet(const FleetConfig& config)
    : m_config(config), m_clips(config.fps, config.clipSeconds, config.clipPicture)
{
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &Fleet::tick);
    connect(&m_discovery, &QUdpSocket::readyRead, this, &Fleet::onDiscovery);
    connect(&m_control, &QTcpServer::newConnection, this, &Fleet::onControlConnection);
}

// The order is: clips, devices, discovery socket, DDNS, control port, ticker, then the READY line.
// Any failure returns false with *error set, and devices already created stay children of the
// Fleet.
bool Fleet::start(QString* error)
{
    // Encode every clip now, so the first viewer does not wait for the encoder.
    for (const DeviceSpec& d : m_config.devices) {
        // H.265 clips are made only for devices that have H.265 channels, at both the main and sub
        // sizes. The library caches by codec and size, so a size shared by several devices is
        // encoded once.
        for (bool h265 : {false, true}) {
            if (h265 && d.h265Channels.isEmpty())
                continue;
            if (!m_clips.video(h265, d.mainSize) || !m_clips.video(h265, d.subSize)) {
                *error = QStringLiteral("cannot encode the test clips of %1").arg(d.name);
                return false;
            }
        }
        if (d.audio && !m_clips.audio()) {
            *error = QStringLiteral("cannot encode G.711 audio");
            return false;
        }
    }
    for (const DeviceSpec& d : m_config.devices) {
        // Each device shares the clip library and the m_sent counters that stats reports.
        // Parenting to the Fleet means the Fleet deletes it, including when listen fails before it
        // is appended.
        auto* dev = new SimDevice(&m_clips, &m_sent, d);
        dev->setParent(this);
        if (!dev->listen(error))
            return false;
        m_devices.append(dev);
    }
    if (!m_discovery.bind(QHostAddress::LocalHost, m_config.discoveryPort)) {
        *error = QStringLiteral("cannot bind the discovery port %1: %2")
                     .arg(m_config.discoveryPort)
                     .arg(m_discovery.errorString());
        return false;
    }
    if (!m_ddns.listen(m_config.ddnsPort, error))
        return false;
    if (!m_control.listen(QHostAddress::LocalHost, m_config.controlPort)) {
        *error = QStringLiteral("cannot listen on the control port %1: %2")
                     .arg(m_config.controlPort)
                     .arg(m_control.errorString());
        return false;
    }
    // The ticker starts only after every socket is bound, so no connection is ticked while start
    // can still fail.
    m_ticker.start(kTickMs);
    // control("ports") answers "OK control=…", and mid(3) drops the "OK ", so the line reads
    // "DEVSIM READY control=… discovery=… ddns=… name=port…". The flush makes the line visible at
    // once to a process reading the pipe.
    std::printf("%s\n",
                qPrintable(QStringLiteral("DEVSIM READY ") + control(QStringLiteral("ports")).mid(3)));
    std::fflush(stdout);
    return true;
}

// A device matches on its exact name, on its name with spaces turned into underscores (the form
// "ports" prints), or on its decimal service port. The first match in list order wins.
SimDevice* Fleet::device(const QString& nameOrPort) const
{
    for (SimDevice* d : m_devices)
        if (d->spec().name == nameOrPort ||
            QString(d->spec().name).replace(QLatin1Char(' '), QLatin1Char('_')) == nameOrPort ||
            QString::number(d->port()) == nameOrPort)
            return d;
    return nullptr;
}

void Fleet::tick()
{
    // One timestamp per tick, so every connection paces against the same instant.
    const qint64 now = steadyUs();
    for (SimDevice* d : m_devices)
        for (DeviceConnection* c : d->connections())
            c->tick(now);
}

void Fleet::onDiscovery()
{
    while (m_discovery.hasPendingDatagrams()) {
        // Asks for one byte beyond the protocol maximum, so an over-long datagram is not cut to a
        // length that looks valid.
        const QNetworkDatagram dg = m_discovery.receiveDatagram(lwwire::kMaxDatagramBytes + 1);
        const QByteArray data = dg.data();
        uint16_t type = 0;
        const uint8_t* body = nullptr;
        size_t len = 0;
        // Datagrams that do not parse are dropped without any reply.
        if (!lwwire::parseDatagram(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()),
                                   &type, &body, &len))
            continue;
        // Every reply echoes the request type with the answer bit set and goes back to the
        // sender's address and port.
        auto reply = [&](const std::vector<uint8_t>& b) {
            const auto out = lwwire::makeDatagram(uint16_t(type | lwwire::kAnswerBit), b);
            m_discovery.writeDatagram(reinterpret_cast<const char*>(out.data()), qint64(out.size()),
                                      dg.senderAddress(), quint16(dg.senderPort()));
        };
        switch (lwwire::DiscoveryType(type)) {
        case lwwire::DiscoveryType::Search:
            // Sends one answer datagram per device rather than one combined list. The net block is
            // copied from record 20, so a SetNet or setrecord write shows up in later searches. a
            // was zero-initialised, and the texts are cut to one byte under their fields, so they
            // stay terminated.
            for (SimDevice* d : m_devices) {
                LW_SEARCH_ANSWER a{};
                const QByteArray net = d->store().record(20);
                std::memcpy(&a.net, net.constData(), sizeof a.net);
                const QByteArray model = toCp936(d->spec().model).left(63),
                                 serial = toCp936(d->spec().serial).left(63),
                                 fw = toCp936(d->spec().firmware).left(31);
                std::memcpy(a.model, model.constData(), size_t(model.size()));
                std::memcpy(a.serialNumber, serial.constData(), size_t(serial.size()));
                std::memcpy(a.firmwareVersion, fw.constData(), size_t(fw.size()));
                a.deviceType = d->spec().type;
                const auto* p = reinterpret_cast<const uint8_t*>(&a);
                reply(std::vector<uint8_t>(p, p + sizeof a));
            }
            break;
        case lwwire::DiscoveryType::ResolveId: {
            lwwire::BodyReader rd(body, len);
            const QByteArray id = QByteArray::fromStdString(rd.text());
            lwwire::BodyWriter w;
            SimDevice* found = nullptr;
            // Serials are compared in their CP936 form, and the last matching device wins. A
            // malformed body leaves rd.ok() false, matches nothing, and yields
            // LW_ERR_HOST_NOT_FOUND with port 0.
            for (SimDevice* d : m_devices)
                if (rd.ok() && toCp936(d->spec().serial) == id)
                    found = d;
            w.i32(found ? LW_OK : LW_ERR_HOST_NOT_FOUND).u32(found ? found->port() : 0);
            reply(w.take());
            break;
        }
        case lwwire::DiscoveryType::SetNet: {
            lwwire::BodyReader rd(body, len);
            // The body holds a command word, a second word that is read and ignored, then the net
            // block. Only command 20 with a full-size block is accepted; anything else answers
            // LW_ERR_PARAM.
            const int command = rd.i32();
            rd.i32();
            size_t n = 0;
            const uint8_t* block = rd.bytes(&n, sizeof(LW_NET_BLOCK));
            int result = LW_ERR_PARAM;
            if (rd.ok() && command == 20 && n == sizeof(LW_NET_BLOCK)) {
                LW_NET_BLOCK b;
                std::memcpy(&b, block, n);
                const QByteArray mac(b.mac, int(strnlen(b.mac, sizeof b.mac)));
                result = LW_ERR_HOST_NOT_FOUND;
                // Only loopback addresses can be served here: a device is not moved anywhere else.
                const bool loopback = QHostAddress(qFromBigEndian(b.ipv4)).isLoopback();
                // The device is found by a case-insensitive MAC match, and the loop does not stop
                // there. If several devices share a MAC, each is handled and the result reflects
                // the last one. No match leaves LW_ERR_HOST_NOT_FOUND, and a non-loopback address
                // leaves the record untouched with LW_ERR_PARAM.
                for (SimDevice* d : m_devices)
                    if (d->spec().mac.toLatin1().compare(mac, Qt::CaseInsensitive) == 0) {
                        if (!loopback) {
                            result = LW_ERR_PARAM;
                            continue;
                        }
                        // The service port stays: the device cannot move off the port devsim serves it on.
                        b.port = d->port();
                        // Writes the whole record as channel -1 with remember left on, so it
                        // counts in writes and lastwrite like any client write. If
                        // followNetworkAddress then fails, the record stays written but the answer
                        // is LW_ERR_PARAM.
                        result =
                            d->store().write(20, -1, QByteArray(reinterpret_cast<const char*>(&b), sizeof b));
                        if (result == LW_OK && !d->followNetworkAddress())
                            result = LW_ERR_PARAM;
                    }
            }
            lwwire::BodyWriter w;
            w.i32(result);
            reply(w.take());
            break;
        }
        }
    }
}

void Fleet::onControlConnection()
{
    // Control sockets are line based, and each complete line gets exactly one answer line. For
    // quit, the answer is flushed before the application is asked to quit, so the client still
    // receives "OK".
    while (QTcpSocket* s = m_control.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            while (s->canReadLine()) {
                const QString line = QString::fromUtf8(s->readLine()).trimmed();
                const QString answer = control(line);
                s->write(answer.toUtf8() + '\n');
                if (line == QLatin1String("quit")) {
                    s->flush();
                    QCoreApplication::quit();
                }
            }
            // Checked after all complete lines are consumed, so what remains is an unfinished
            // line. Beyond 2 MiB without a newline, the socket is dropped.
            if (s->bytesAvailable() > kMaxControlLineBytes)
                s->abort();
        });
    }
}

// Words are split on single spaces, with empty words skipped. intArg sets *ok to false and returns
// 0 for a missing argument. ports, stats and quit need no device; every other command names a
// device as its second word.
QString Fleet::control(const QString& line)
{
    const QStringList a = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (a.isEmpty())
        return QStringLiteral("ERR empty command");
    const QString cmd = a[0];
    auto intArg = [&](int i, bool* ok) { return i < a.size() ? a[i].toInt(ok) : (*ok = false, 0); };
    if (cmd == QLatin1String("ports")) {
        QString out = QStringLiteral("OK control=%1 discovery=%2 ddns=%3")
                          .arg(m_control.serverPort())
                          .arg(m_discovery.localPort())
                          .arg(m_ddns.port());
        for (SimDevice* d : m_devices)
            out += QStringLiteral(" %1=%2")
                       .arg(QString(d->spec().name).replace(QLatin1Char(' '), QLatin1Char('_')))
                       .arg(d->port());
        return out;
    }
    if (cmd == QLatin1String("stats")) {
        int streams = 0;
        for (SimDevice* d : m_devices)
            for (DeviceConnection* c : d->connections())
                streams += c->streamCount();
        // frames and bytes are totals across all devices from the shared counter. streams is
        // counted now over every connection, and cpu_us is the process's CPU time so far.
        return QStringLiteral("OK frames=%1 bytes=%2 streams=%3 cpu_us=%4")
            .arg(m_sent.frames)
            .arg(m_sent.bytes)
            .arg(streams)
            .arg(cpuUs());
    }
    // Only answers here; the actual quit happens in the control socket handler after this answer
    // is sent.
    if (cmd == QLatin1String("quit"))
        return QStringLiteral("OK");
    if (a.size() < 2)
        return QStringLiteral("ERR missing device");
    SimDevice* d = device(a[1]);
    if (!d)
        return QStringLiteral("ERR no device %1").arg(a[1]);
    bool ok1 = true, ok2 = true, ok3 = true;
    if (cmd == QLatin1String("alarm")) {
        const int ch = intArg(2, &ok1), type = intArg(3, &ok2), status = intArg(4, &ok3);
        if (!ok1 || !ok2 || !ok3)
            return QStringLiteral("ERR usage: alarm <dev> <channel> <type> <status>");
        return QStringLiteral("OK %1").arg(d->injectAlarm(ch, type, status));
    }
    if (cmd == QLatin1String("drop"))
        return QStringLiteral("OK %1").arg(d->dropLinks());
    // "silent" makes the device not answer at all; otherwise a[3] is the error code. times
    // defaults to 1. For example, "fail cam1 login -5 3" fails the next three "login" operations
    // with -5. Without a[3], intArg already clears ok1.
    if (cmd == QLatin1String("fail")) {
        const bool silent = a.size() > 3 && a[3] == QLatin1String("silent");
        const int code = silent ? SimDevice::kNoAnswer : intArg(3, &ok1);
        const int times = a.size() > 4 ? intArg(4, &ok2) : 1;
        if (a.size() < 4 || !ok1 || !ok2 || times < 1)
            return QStringLiteral("ERR usage: fail <dev> <op> <code|silent> [times]");
        d->failNext(a[2], code, times);
        return QStringLiteral("OK");
    }
    if (cmd == QLatin1String("limit")) {
        const int command = intArg(2, &ok1), bytes = intArg(3, &ok2);
        if (!ok1 || !ok2 || bytes < 0)
            return QStringLiteral("ERR usage: limit <dev> <cmd> <bytes>");
        d->limitAnswer(command, bytes);
        return QStringLiteral("OK");
    }
    if (cmd == QLatin1String("stall")) {
        const int ms = intArg(2, &ok1);
        if (!ok1 || ms < 0)
            return QStringLiteral("ERR usage: stall <dev> <ms>");
        d->stall(ms);
        return QStringLiteral("OK");
    }
    if (cmd == QLatin1String("hold")) {
        const int ms = intArg(2, &ok1);
        if (!ok1 || ms < 0)
            return QStringLiteral("ERR usage: hold <dev> <ms>");
        d->holdPlayback(ms);
        return QStringLiteral("OK");
    }
    if (cmd == QLatin1String("slowrecord")) {
        const int ms = intArg(2, &ok1);
        if (!ok1 || ms < 0)
            return QStringLiteral("ERR usage: slowrecord <dev> <ms>");
        d->slowRecordAnswers(ms);
        return QStringLiteral("OK");
    }
    if (cmd == QLatin1String("writes")) {
        const int command = intArg(2, &ok1);
        if (!ok1)
            return QStringLiteral("ERR usage: writes <dev> <cmd>");
        return QStringLiteral("OK %1").arg(d->store().writeCount(command));
    }
    if (cmd == QLatin1String("lastwrite")) {
        const int command = intArg(2, &ok1);
        int ch = 0;
        QByteArray bytes;
        if (!ok1 || !d->store().lastWrite(command, &ch, &bytes))
            return QStringLiteral("ERR none");
        // The answer gives the channel of the last remembered write, then its bytes in hex. Seeded
        // writes from setrecord are never reported.
        return QStringLiteral("OK %1 %2").arg(ch).arg(QString::fromLatin1(bytes.toHex()));
    }
    if (cmd == QLatin1String("getrecord")) {
        const int command = intArg(2, &ok1), ch = intArg(3, &ok2);
        QByteArray bytes;
        // Size 0 reads the whole record or entry. Channel -1 returns all entries of a per-channel
        // record.
        if (!ok1 || !ok2 || d->store().read(command, ch, 0, &bytes) != LW_OK)
            return QStringLiteral("ERR no record");
        return QStringLiteral("OK %1").arg(QString::fromLatin1(bytes.toHex()));
    }
    if (cmd == QLatin1String("setrecord")) {
        const int command = intArg(2, &ok1), ch = intArg(3, &ok2);
        if (!ok1 || !ok2 || a.size() < 5)
            return QStringLiteral("ERR usage: setrecord <dev> <cmd> <channel> <hex>");
        // A seeded record is not a client's write, so lastwrite does not report it.
        const int code = d->store().write(command, ch, QByteArray::fromHex(a[4].toLatin1()), false);
        if (code == LW_OK && command == 20)
            d->followNetworkAddress();
        return code == LW_OK ? QStringLiteral("OK") : QStringLiteral("ERR %1").arg(code);
    }
    if (cmd == QLatin1String("takequeries")) {
        // Drains the queries: after the answer the list is empty. trimmed() makes an empty list
        // answer just "OK".
        const QString out = QStringLiteral("OK %1").arg(d->recordQueries.join(QLatin1Char(' '))).trimmed();
        d->recordQueries.clear();
        return out;
    }
    if (cmd == QLatin1String("lastptz"))
        return d->lastPtz.isEmpty() ? QStringLiteral("ERR none") : QStringLiteral("OK ") + d->lastPtz;
    if (cmd == QLatin1String("ptzcount"))
        return QStringLiteral("OK %1").arg(d->ptzCount);
    if (cmd == QLatin1String("lastmouse"))
        return d->lastMouse.isEmpty() ? QStringLiteral("ERR none") : QStringLiteral("OK ") + d->lastMouse;
    if (cmd == QLatin1String("lastaction"))
        return d->lastAction < 0 ? QStringLiteral("ERR none") : QStringLiteral("OK %1").arg(d->lastAction);
    if (cmd == QLatin1String("time"))
        return QStringLiteral("OK ") + QDateTime::fromMSecsSinceEpoch(d->deviceTimeMs())
                                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (cmd == QLatin1String("connections")) {
        int logged = 0, streams = 0;
        for (DeviceConnection* c : d->connections()) {
            logged += c->loggedIn() ? 1 : 0;
            streams += c->streamCount();
        }
        // The first number counts logged-in connections; the second sums streams over all of the
        // device's connections.
        return QStringLiteral("OK %1 %2").arg(logged).arg(streams);
    }
    if (cmd == QLatin1String("talks")) {
        int open = 0;
        for (DeviceConnection* c : d->connections())
            open += c->talkCount();
        // The first number counts talk sessions open now; the second is the device's running total
        // of talk frames.
        return QStringLiteral("OK %1 %2").arg(open).arg(d->talkFrames);
    }
    return QStringLiteral("ERR unknown command %1").arg(cmd);
}
