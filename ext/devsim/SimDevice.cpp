/*
 * Simulates one device's service side. SimDevice owns the listening sockets, the configuration
 * store, the clock offset, the queued failures and the records of what clients did, and makes a
 * DeviceConnection child for each accepted socket. A connection parses incoming wire messages and
 * answers each in handle(), every request but Login needing a prior login, and keeps its live
 * streams, playbacks and talks keyed by client-chosen id. Stream data goes out only when tick() is
 * called with a steadyUs() time: live frames and playbacks are paced by frame interval and speed,
 * downloads by the socket's backlog.
 */
#include "SimDevice.h"

#include "Linkwright.h"
#include "MediaFrame.h"
#include "Recordings.h"

#include <QDateTime>
#include <QHostAddress>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using lwwire::BodyReader;
using lwwire::BodyWriter;
using lwwire::MsgType;

namespace {

constexpr qint64 kLiveBacklogBytes = 4 * 1024 * 1024; // a viewer this far behind loses frames
constexpr qint64 kDownloadBacklogBytes = 1024 * 1024; // downloads fill the socket up to this
constexpr int kDownloadFramesPerTick = 400;
constexpr qint64 kDownloadReportUs = 200000; // download progress at most 5 times a second
// Used by tickLive and by paced playback: a stream more than a second behind restarts its schedule
// at now instead of sending its whole backlog in one burst.
constexpr qint64 kLateResetUs = 1000000;     // a stream this late restarts its clock

// Any field out of range, such as month 13 or hour 24, gives an invalid QDateTime, which callers
// answer as a bad request.
QDateTime fromFields(int y, int mo, int d, int h, int mi, int s)
{
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// Splits a time_t into local calendar fields for a record file entry, the inverse of fromFields
// for valid times.
LW_FILE_TIME fileTime(qint64 t)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(t);
    LW_FILE_TIME f{};
    f.year = dt.date().year();
    f.month = dt.date().month();
    f.day = dt.date().day();
    f.hour = dt.time().hour();
    f.minute = dt.time().minute();
    f.second = dt.time().second();
    return f;
}

// Playback speed in per cent for a level in -4..4: 0 gives 100, 2 gives 400 and -4 gives 100 >> 4
// = 6.
qint64 speedPercent(int level)
{
    return level >= 0 ? (100LL << level) : (100LL >> -level);
}

} // namespace

// A monotonic microsecond clock, unaffected by setDeviceTime or wall-clock changes; every
// nextDueUs and every tick time must come from it.
qint64 steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// ----------------------------------------------------------------------------------------------------
// SimDevice

SimDevice::SimDevice(ClipLibrary* clips, SentTotals* sent, const DeviceSpec& spec)
    : m_clips(clips), m_sent(sent), m_spec(spec), m_store(spec)
{
    // Both servers feed the same slot, which drains both queues.
    connect(&m_server, &QTcpServer::newConnection, this, &SimDevice::onNewConnection);
    connect(&m_lanServer, &QTcpServer::newConnection, this, &SimDevice::onNewConnection);
    // The timer runs only for alarm_timer_s > 0; each timeout flips the motion alarm, so it is on
    // for one period and off for the next.
    if (spec.alarmTimerS > 0) {
        connect(&m_alarmTimer, &QTimer::timeout, this, &SimDevice::onAlarmTimer);
        m_alarmTimer.start(spec.alarmTimerS * 1000);
    }
}

bool SimDevice::listen(QString* error)
{
    // Port 0 lets the system choose a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, m_spec.port)) {
        *error = QStringLiteral("%1: cannot listen on 127.0.0.1:%2: %3")
                     .arg(m_spec.name)
                     .arg(m_spec.port)
                     .arg(m_server.errorString());
        return false;
    }
    // Keep the network record in step with the port really used.
    QByteArray& net = m_store.record(20);
    // Writes the listening port as a little-endian 32-bit value at offset 80 of record 20, so a
    // client reading that record sees the port the system picked for port 0.
    qToLittleEndian(qint32(port()), net.data() + 80);
    // The second listener is opened only after this, because it uses the same port at the record's
    // address.
    if (!followNetworkAddress()) {
        *error = QStringLiteral("%1: cannot listen at its network address").arg(m_spec.name);
        return false;
    }
    return true;
}

quint32 SimDevice::networkAddress()
{
    const QByteArray& net = m_store.record(20);
    // The address is the big-endian 32-bit value at offset 64; a record shorter than 68 bytes
    // gives 0, which is not loopback and so opens no second listener.
    return net.size() >= 68 ? qFromBigEndian<quint32>(net.constData() + 64) : 0;
}

bool SimDevice::followNetworkAddress()
{
    const QHostAddress address(networkAddress());
    const bool own = address.isLoopback() && address != QHostAddress(QHostAddress::LocalHost);
    if (m_lanServer.isListening() && (!own || m_lanServer.serverAddress() != address))
        m_lanServer.close();
    if (!own || m_lanServer.isListening())
        return true;
    if (m_lanServer.listen(address, port()))
        return true;
    // The SetConfig path ignores this result, so a failed listen there still answers the write
    // with the store's code.
    std::fprintf(stderr, "devsim: %s cannot listen on %s:%u: %s\n", qPrintable(m_spec.name),
                 qPrintable(address.toString()), unsigned(port()), qPrintable(m_lanServer.errorString()));
    return false;
}

QList<DeviceConnection*> SimDevice::connections() const
{
    // Every DeviceConnection is parented to its device, so the direct children are its
    // connections, logged in or not; one that called deleteLater stays listed until the event loop
    // deletes it.
    return findChildren<DeviceConnection*>(QString(), Qt::FindDirectChildrenOnly);
}

void SimDevice::onNewConnection()
{
    // Drains both servers whichever one signalled; each new connection is owned by the device
    // through its parent.
    for (QTcpServer* server : {&m_server, &m_lanServer})
        while (QTcpSocket* s = server->nextPendingConnection())
            new DeviceConnection(this, s);
}

void SimDevice::onAlarmTimer()
{
    // The first timeout turns the alarm on (status 0), the next turns it off (status 1).
    m_timerAlarmOn = !m_timerAlarmOn;
    injectAlarm(0, LW_ALARM_MOTION, m_timerAlarmOn ? 0 : 1);
}

int SimDevice::injectAlarm(int channel, int type, int status)
{
    int reached = 0;
    // Only logged-in connections that opened the alarm channel get the message and count towards
    // the result.
    for (DeviceConnection* c : connections())
        if (c->loggedIn() && c->alarmOpen()) {
            c->sendAlarm(channel, type, status);
            ++reached;
        }
    return reached;
}

int SimDevice::dropLinks()
{
    // The result counts only logged-in connections, but every connection is dropped.
    int logins = 0;
    for (DeviceConnection* c : connections()) {
        logins += c->loggedIn() ? 1 : 0;
        c->drop();
    }
    return logins;
}

void SimDevice::failNext(const QString& op, int code, int times)
{
    // Code 0 or a non-positive count clears op; otherwise the entry replaces any earlier one, so
    // "fail login 5 3" then "fail login 7" leaves one failure with code 7.
    if (code == 0 || times <= 0)
        m_failNext.remove(op);
    else
        m_failNext[op] = Failure{code, times};
}

int SimDevice::takeFailureOf(const QString& key)
{
    auto it = m_failNext.find(key);
    if (it == m_failNext.end())
        return 0;
    const int code = it->code;
    // Each take uses up one count and the entry goes at zero; returning 0 means nothing is queued,
    // since code 0 is never stored.
    if (--it->times <= 0)
        m_failNext.erase(it);
    return code;
}

int SimDevice::takeFailure(const QString& op)
{
    // The specific op is consumed before "any", so with both queued a login takes its own failure
    // and leaves "any" for a later request.
    for (const QString& key : {op, QStringLiteral("any")})
        if (const int code = takeFailureOf(key))
            return code;
    return 0;
}

int SimDevice::takeConfigFailure(bool write, int command)
{
    // The exact key names the direction and command, e.g. "read:18"; it wins over "config", which
    // in turn wins over "any".
    const QString exact =
        QStringLiteral("%1:%2").arg(write ? QStringLiteral("write") : QStringLiteral("read")).arg(command);
    if (const int code = takeFailureOf(exact))
        return code;
    return takeFailure(QStringLiteral("config"));
}

qint64 SimDevice::deviceTimeMs() const
{
    // The device clock is the host's wall clock shifted by a fixed offset, so it keeps running
    // from the time a client set.
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

void SimDevice::setDeviceTime(const QDateTime& local)
{
    // An invalid time leaves the offset unchanged; a valid one is taken in the host's time zone,
    // so setting 10:00 makes deviceTimeMs() return 10:00 local now and 10:01 a minute later.
    if (local.isValid())
        m_clockOffsetMs = local.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
}

// ----------------------------------------------------------------------------------------------------
// DeviceConnection

DeviceConnection::DeviceConnection(SimDevice* device, QTcpSocket* socket)
    : QObject(device), m_device(device), m_socket(socket)
{
    // The socket becomes a child of the connection and is deleted with it; the connection is a
    // child of the device, which is how connections() finds it.
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &DeviceConnection::onReadyRead);
    // A peer's disconnect deletes the connection later, together with its streams and talks.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

QString DeviceConnection::peer() const
{
    // Gives "address:port", the text the client table reports; empty without a socket.
    return m_socket
               ? QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort())
               : QString();
}

void DeviceConnection::drop()
{
    // Clearing the streams first keeps tick() from sending on a dropped connection; abort discards
    // unsent data instead of flushing it.
    m_streams.clear();
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void DeviceConnection::onReadyRead()
{
    if (!m_socket)
        return;
    // During a stall the bytes stay unread in the socket and a retry is scheduled just after the
    // stall ends, so requests sent meanwhile are handled afterwards in arrival order.
    if (const int left = m_device->stallLeftMs(); left > 0) {
        QTimer::singleShot(left + 1, this, &DeviceConnection::onReadyRead);
        return;
    }
    const QByteArray bytes = m_socket->readAll();
    m_parser.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    lwwire::Header h;
    const uint8_t* body = nullptr;
    // Handles every complete message in the buffer; a partial one waits for the next readyRead.
    for (;;) {
        const auto r = m_parser.next(&h, &body);
        if (r == lwwire::MessageParser::Result::NeedMore)
            return;
        // A damaged message drops the whole connection, logged in or not.
        if (r == lwwire::MessageParser::Result::Failed) {
            std::fprintf(stderr, "devsim: %s: damaged message from %s (%s); closing\n",
                         qPrintable(m_device->spec().name), qPrintable(peer()), m_parser.error());
            drop();
            return;
        }
        handle(h, body);
        // Stops once a handler closed the connection, as Logout does, so later messages in the
        // same buffer go unhandled.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Sends an unsolicited message such as an alarm or a position, with no result word, unlike
// answer().
void DeviceConnection::send(MsgType type, const QByteArray& body)
{
    if (!m_socket)
        return;
    uint8_t head[lwwire::kHeaderSize];
    lwwire::Header h;
    h.type = uint16_t(type);
    h.length = uint32_t(body.size());
    lwwire::writeHeader(h, head);
    m_socket->write(reinterpret_cast<const char*>(head), sizeof head);
    m_socket->write(body);
}

// Every answer starts with the result code and the payload follows only for LW_OK, so a failed
// read carries the code alone; the type is the request's with kAnswerBit set, and the request's
// seq is echoed.
void DeviceConnection::answer(const lwwire::Header& req, int result, BodyWriter* payload)
{
    if (!m_socket)
        return;
    BodyWriter w;
    w.i32(result);
    std::vector<uint8_t> body = w.take();
    if (payload && result == LW_OK)
        body.insert(body.end(), payload->data().begin(), payload->data().end());
    std::vector<uint8_t> msg;
    lwwire::appendMessage(msg, uint16_t(req.type | lwwire::kAnswerBit), req.seq, body);
    m_socket->write(reinterpret_cast<const char*>(msg.data()), qint64(msg.size()));
}

bool DeviceConnection::sendFrame(MsgType type, quint32 id, int codec, bool key, QSize size, qint64 timeMs,
                                 const QByteArray& payload)
{
    // Video and picture frames carry their size, any other codec is described as mono 8 kHz audio;
    // a header validateHeader rejects sends nothing and returns false.
    mediaframe::FrameHeader fh;
    fh.codec = mediaframe::MediaCodec(codec);
    fh.keyFrame = key;
    if (mediaframe::isVideo(fh.codec) || mediaframe::isPicture(fh.codec)) {
        fh.width = uint16_t(size.width());
        fh.height = uint16_t(size.height());
    } else {
        fh.channels = 1;
        fh.sampleRate = 8000;
    }
    fh.timeMs = uint64_t(timeMs);
    fh.payloadLen = uint32_t(payload.size());
    if (mediaframe::validateHeader(fh) != mediaframe::HeaderError::None)
        return false;
    // One message: wire header, stream id, frame length, frame header, payload.
    const uint32_t frameLen = uint32_t(mediaframe::kHeaderSize + payload.size());
    // Wire header, then stream id and frame length as little-endian 32-bit words, then the frame
    // header; the payload goes in a second write, and both count in the sent totals.
    uint8_t head[lwwire::kHeaderSize + 8 + mediaframe::kHeaderSize];
    lwwire::Header h;
    h.type = uint16_t(type);
    h.length = 8 + frameLen;
    lwwire::writeHeader(h, head);
    qToLittleEndian(id, head + lwwire::kHeaderSize);
    qToLittleEndian(frameLen, head + lwwire::kHeaderSize + 4);
    mediaframe::writeHeader(fh, head + lwwire::kHeaderSize + 8);
    m_socket->write(reinterpret_cast<const char*>(head), sizeof head);
    m_socket->write(payload);
    m_device->countSent(qint64(sizeof head) + payload.size());
    return true;
}

void DeviceConnection::sendAlarm(int channel, int type, int status)
{
    BodyWriter w;
    // Channel, type and status as 32-bit values, then the device clock in milliseconds, so a
    // client sees the time set on the device rather than the host's.
    w.i32(channel).i32(type).i32(status).u64(uint64_t(m_device->deviceTimeMs()));
    send(MsgType::Alarm, QByteArray(reinterpret_cast<const char*>(w.data().data()), int(w.data().size())));
}

int DeviceConnection::startPlayback(quint32 id, int channel, qint64 start, qint64 end, bool download,
                                    bool byFile, qint64 fileSize)
{
    const DeviceSpec& spec = m_device->spec();
    // The checks run in this order, so a bad channel reports LW_ERR_CHANNEL_NOT_EXIST even when
    // the id is also in use.
    if (channel < 0 || channel >= spec.channels())
        return LW_ERR_CHANNEL_NOT_EXIST;
    if (m_streams.count(id))
        return LW_ERR_PARAM;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The span is cut at now and must still hold at least one finished record file of any type; a
    // span wholly in the future or before the three-day window gives LW_ERR_NO_RECORD.
    end = qMin(end, now);
    if (start >= end || findRecords(channel, 0, start, end, 1, 1, now).isEmpty())
        return LW_ERR_NO_RECORD;
    // Playback always uses the main-stream clip of the channel's codec, whatever stream size the
    // query used.
    const Clip* clip = m_device->clips().video(spec.h265Channels.contains(channel), spec.mainSize);
    if (!clip)
        return LW_ERR_OPEN_CHANNEL;
    SimStream s;
    s.kind = SimStream::Kind::Playback;
    s.id = id;
    s.channel = channel;
    s.clip = clip;
    s.download = download;
    s.byFile = byFile;
    s.spanStart = start;
    s.spanEnd = end;
    s.mediaMs = start * 1000;
    // A by-file playback keeps the size from the entry the client sent; a by-time one sizes the
    // span at the clip's rate.
    s.fileSize = fileSize > 0 ? fileSize : (end - start) * clip->bytesPerSecond();
    // Estimates the bytes a download sends: the clip's average frame size times the span's frame
    // count, plus the per-frame headers; 600 s at 25 fps with a 50-frame clip of 1,000,000 bytes
    // gives 300,000,000 bytes of frames plus 15,000 headers.
    s.totalBytes = qint64(double(end - start) * clip->fps / clip->frames.size() * clip->totalBytes) +
                   (end - start) * clip->fps * qint64(lwwire::kHeaderSize + 8 + mediaframe::kHeaderSize);
    s.frameUs = 1000000 / clip->fps;
    s.nextDueUs = steadyUs();
    m_streams[id] = s;
    return LW_OK;
}

int DeviceConnection::startPicture(quint32 id, int channel, qint64 start, bool download)
{
    const DeviceSpec& spec = m_device->spec();
    if (channel < 0 || channel >= spec.channels())
        return LW_ERR_CHANNEL_NOT_EXIST;
    if (m_streams.count(id))
        return LW_ERR_PARAM;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A picture spans one second, so querying from and to start returns the first picture reaching
    // start; only one starting exactly at start is accepted, so a start one second after a file's
    // start finds nothing.
    const QVector<RecordFile> pictures = findRecords(channel, 9, start, start, 1, 1, now);
    if (pictures.isEmpty() || pictures.first().start != start)
        return LW_ERR_NO_RECORD;
    const Clip* clip = m_device->clips().video(spec.h265Channels.contains(channel), spec.mainSize);
    const QByteArray jpeg = m_device->clips().picture(spec.mainSize, start);
    if (!clip || jpeg.isEmpty())
        return LW_ERR_OPEN_CHANNEL;
    SimStream s;
    s.kind = SimStream::Kind::Playback;
    s.id = id;
    s.channel = channel;
    s.clip = clip; // paces speed changes as a recording's would
    s.picture = jpeg;
    s.pictureSize = spec.mainSize;
    s.download = download;
    s.byFile = true;
    s.spanStart = start;
    s.spanEnd = pictures.first().end;
    s.mediaMs = start * 1000;
    s.fileSize = jpeg.size();
    // The picture goes out as one frame, so the download total is the JPEG plus one set of
    // headers.
    s.totalBytes = jpeg.size() + qint64(lwwire::kHeaderSize + 8 + mediaframe::kHeaderSize);
    s.frameUs = 1000000 / clip->fps;
    s.nextDueUs = steadyUs();
    m_streams[id] = s;
    return LW_OK;
}

void DeviceConnection::handle(const lwwire::Header& h, const uint8_t* body)
{
    if (h.type & lwwire::kAnswerBit)
        return; // the client answers nothing
    SimDevice& dev = *m_device;
    const DeviceSpec& spec = dev.spec();
    BodyReader rd(body, h.length);
    const MsgType type = MsgType(h.type);

    // Until a login succeeds every other request is refused, Logout included.
    if (!m_loggedIn && type != MsgType::Login) {
        answer(h, LW_ERR_LOGIN_UNKNOWN);
        return;
    }
    auto badRequest = [&] { answer(h, LW_ERR_PARAM); };

    switch (type) {
    case MsgType::Login: {
        const std::string user = rd.text();
        const std::string password = rd.text();
        m_clientName = QString::fromStdString(rd.text());
        if (!rd.ok())
            return badRequest();
        // A queued login failure is answered before the credentials are checked, so it hits right
        // and wrong passwords alike.
        if (const int code = dev.takeFailure(QStringLiteral("login")))
            return answer(h, code);
        // Names are compared as the CP936 bytes of the configured text.
        if (QByteArray::fromStdString(user) != toCp936(spec.user))
            return answer(h, LW_ERR_NO_SUCH_USER);
        if (QByteArray::fromStdString(password) != toCp936(spec.password))
            return answer(h, LW_ERR_WRONG_PASSWORD);
        // A connection not yet logged in does not count itself: with max_connections=16 the
        // sixteenth login passes and the seventeenth gets LW_ERR_USER_IN_USE.
        int logged = 0;
        for (DeviceConnection* c : dev.connections())
            logged += c->loggedIn() ? 1 : 0;
        if (logged >= spec.maxConnections)
            return answer(h, LW_ERR_USER_IN_USE);
        m_loggedIn = true;
        const QByteArray info = dev.store().record(17);
        BodyWriter w;
        // The login answer is record 17 as stored, followed by a 32-bit zero.
        w.bytes(info.constData(), size_t(info.size())).u32(0);
        return answer(h, LW_OK, &w);
    }
    case MsgType::Logout:
        answer(h, LW_OK);
        m_streams.clear();
        m_talks.clear();
        m_loggedIn = false;
        m_alarmOpen = false;
        m_socket->disconnectFromHost(); // sends the answer, then closes
        return;
    case MsgType::AlarmOpen:
    case MsgType::AlarmClose:
        // Opening the alarm channel is what lets injectAlarm reach this connection; no queued
        // failure applies to it.
        m_alarmOpen = type == MsgType::AlarmOpen;
        return answer(h, LW_OK);
    case MsgType::GetConfig: {
        const int command = rd.i32(), channel = rd.i32();
        const uint32_t size = rd.u32();
        // Oversized requests are refused before any failure is taken, so a bad request does not
        // use up a queued failure.
        if (!rd.ok() || size > lwwire::kMaxConfigBodyBytes - 16)
            return badRequest();
        // The code kNoAnswer leaves the request unanswered.
        if (const int code = dev.takeConfigFailure(false, command))
            return code == SimDevice::kNoAnswer ? void() : answer(h, code);
        if (command == 18) { // the clock record shows the device's clock
            const QDateTime t = QDateTime::fromMSecsSinceEpoch(dev.deviceTimeMs());
            QByteArray& r = dev.store().record(18);
            // Record 18 is refreshed from the device clock just before the read as eight
            // little-endian words: year, month 0..11, day, weekday with Sunday 0 (dayOfWeek()
            // gives it as 7), hour, minute, second, 0.
            const qint32 words[8] = {
                t.date().year(), t.date().month() - 1, t.date().day(),    t.date().dayOfWeek() % 7,
                t.time().hour(), t.time().minute(),    t.time().second(), 0};
            for (int i = 0; i < 8; ++i)
                qToLittleEndian(words[i], r.data() + 4 * i);
        }
        QByteArray rec;
        const int code = dev.store().read(command, channel, int(size), &rec);
        // The limit truncates the answer after the store has read it; the result code stays the
        // store's.
        if (const int limit = dev.answerLimit(command); limit > 0 && rec.size() > limit)
            rec.truncate(limit);
        BodyWriter w;
        w.bytes(rec.constData(), size_t(rec.size()));
        return answer(h, code, &w);
    }
    case MsgType::SetConfig: {
        const int command = rd.i32(), channel = rd.i32();
        size_t n = 0;
        const uint8_t* p = rd.bytes(&n, lwwire::kMaxConfigBodyBytes);
        if (!rd.ok())
            return badRequest();
        if (const int code = dev.takeConfigFailure(true, command))
            return code == SimDevice::kNoAnswer ? void() : answer(h, code);
        const QByteArray bytes(reinterpret_cast<const char*>(p), int(n));
        // The store write comes first; only on success does command 20 move the network listener
        // or command 45 or 18 move the device clock.
        const int code = dev.store().write(command, channel, bytes);
        if (code == LW_OK && command == 20)
            dev.followNetworkAddress();
        // Command 45 gives the month as 1..12, command 18 as 0..11 as its reads produce it, hence
        // the + 1 below; the fourth word is not used, and bodies under 28 bytes change no clock.
        if (code == LW_OK && command == 45 && n >= 28) {
            qint32 f[7];
            std::memcpy(f, p, sizeof f);
            const QDateTime t = fromFields(f[0], f[1], f[2], f[4], f[5], f[6]);
            if (!t.isValid())
                return answer(h, LW_ERR_PARAM);
            dev.setDeviceTime(t);
        } else if (code == LW_OK && command == 18 && n >= 28) {
            qint32 f[7];
            std::memcpy(f, p, sizeof f);
            const QDateTime t = fromFields(f[0], f[1] + 1, f[2], f[4], f[5], f[6]);
            if (!t.isValid())
                return answer(h, LW_ERR_PARAM);
            dev.setDeviceTime(t);
        }
        return answer(h, code);
    }
    case MsgType::Special: {
        // Kind, command, a channel or other argument, an unused word, then the most bytes the
        // client accepts.
        const int kind = rd.i32(), command = rd.i32(), a = rd.i32();
        rd.i32();
        const uint32_t size = rd.u32();
        if (!rd.ok() || size > lwwire::kMaxConfigBodyBytes - 16)
            return badRequest();
        // Only the "config" and "any" failures apply here; read:<cmd> keys are not consulted.
        if (const int code = dev.takeFailure(QStringLiteral("config")))
            return answer(h, code);
        QByteArray rec;
        int code = LW_OK;
        switch (lwwire::SpecialKind(kind)) {
        case lwwire::SpecialKind::ClientTable: {
            // A count word and 128 entries of 160 bytes (4 + 128 * 160 = 20484); each entry holds
            // the user at 0, the peer at 24 and the client name at 56, each cut short enough to
            // keep a terminating zero.
            rec = QByteArray(20484, '\0');
            int count = 0;
            for (DeviceConnection* c : dev.connections()) {
                // Connections that are not logged in never appear, and logins past the 128th are
                // left out.
                if (!c->loggedIn() || count >= 128)
                    continue;
                char* e = rec.data() + 4 + 160 * count;
                const QByteArray user = toCp936(spec.user).left(23), addr = c->peer().toLatin1().left(31),
                                 name = toCp936(c->clientName()).left(67);
                std::memcpy(e, user.constData(), size_t(user.size()));
                std::memcpy(e + 24, addr.constData(), size_t(addr.size()));
                std::memcpy(e + 56, name.constData(), size_t(name.size()));
                ++count;
            }
            qToLittleEndian(qint32(count), rec.data());
            break;
        }
        case lwwire::SpecialKind::Ability:
            // Channel count, then talk and audio as 0 or 1, as little-endian words; the rest of
            // the 100 bytes stays zero.
            rec = QByteArray(100, '\0');
            qToLittleEndian(qint32(spec.channels()), rec.data());
            qToLittleEndian(qint32(spec.talk ? 1 : 0), rec.data() + 4);
            qToLittleEndian(qint32(spec.audio ? 1 : 0), rec.data() + 8);
            break;
        case lwwire::SpecialKind::ChannelStatus:
            if (a < 0 || a >= spec.channels()) {
                code = LW_ERR_CHANNEL_NOT_EXIST;
                break;
            }
            rec = QByteArray(9220, '\0');
            qToLittleEndian(qint32(a), rec.data());
            qToLittleEndian(qint32(1), rec.data() + 4); // online
            break;
        case lwwire::SpecialKind::ConfigV2:
            code = dev.store().read(command, a, int(size), &rec);
            break;
        case lwwire::SpecialKind::PtzPresets: {
            if (a < 0 || a >= spec.channels()) {
                code = LW_ERR_CHANNEL_NOT_EXIST;
                break;
            }
            // The channel's preset numbers in ascending order, one byte each; a channel without
            // presets gives an empty answer.
            QList<int> numbers = dev.ptzPresets.value(a).values();
            std::sort(numbers.begin(), numbers.end());
            for (int n : numbers)
                rec.append(char(n));
            break;
        }
        default:
            code = LW_ERR_NOT_SUPPORTED;
        }
        BodyWriter w;
        // Every kind is cut to the size the client asked for, so size 0 yields the result code
        // alone.
        w.bytes(rec.constData(), size_t(qMin(rec.size(), int(size))));
        return answer(h, code, &w);
    }
    case MsgType::StreamOpen: {
        const quint32 id = rd.u32();
        const int channel = rd.i32(), kind = rd.i32();
        // Kind 0 is the main stream and 1 the sub stream; a duplicate id is a bad request even
        // when the channel is also wrong.
        if (!rd.ok() || kind < 0 || kind > 1 || m_streams.count(id))
            return badRequest();
        if (channel < 0 || channel >= spec.channels())
            return answer(h, LW_ERR_CHANNEL_NOT_EXIST);
        if (const int code = dev.takeFailure(QStringLiteral("stream")))
            return answer(h, code);
        // The clip follows the channel's codec and the chosen stream's size; no clip for that pair
        // answers LW_ERR_OPEN_CHANNEL.
        const Clip* clip =
            dev.clips().video(spec.h265Channels.contains(channel), kind == 0 ? spec.mainSize : spec.subSize);
        if (!clip)
            return answer(h, LW_ERR_OPEN_CHANNEL);
        SimStream s;
        s.id = id;
        s.channel = channel;
        s.streamKind = kind;
        s.clip = clip;
        // At 25 fps frames fall due every 40000 us; due now means the first frame goes out at the
        // next tick, and audio stays off until AudioEnable.
        s.frameUs = 1000000 / clip->fps;
        s.nextDueUs = steadyUs();
        m_streams[id] = s;
        return answer(h, LW_OK);
    }
    case MsgType::StreamClose:
    case MsgType::PlayStop:
        // Either message closes any stream with the id, live or playback; an unknown id is still
        // answered LW_OK.
        m_streams.erase(rd.u32());
        return answer(h, LW_OK);
    case MsgType::KeyFrame: {
        const int channel = rd.i32(), sub = rd.i32();
        if (!rd.ok())
            return badRequest();
        if (channel < 0 || channel >= spec.channels())
            return answer(h, LW_ERR_CHANNEL_NOT_EXIST);
        for (auto& kv : m_streams) {
            SimStream& s = kv.second;
            if (s.kind != SimStream::Kind::Live || s.channel != channel || s.streamKind != sub)
                continue;
            // The next frame sent is the next key frame of the loop.
            int k = s.pos;
            // Searches at most one loop from the current position: with key frames at 0 and 50 of
            // 100 and pos 12, pos becomes 50; a clip without key frames leaves pos where it was.
            for (int i = 0; i < s.clip->frames.size(); ++i, k = (k + 1) % s.clip->frames.size())
                if (s.clip->frames[k].key)
                    break;
            s.pos = k;
        }
        return answer(h, LW_OK);
    }
    case MsgType::AudioEnable: {
        const quint32 id = rd.u32();
        const int enable = rd.i32();
        auto it = m_streams.find(id);
        // Audio can be switched only on a live stream; a playback id answers
        // LW_ERR_INVALID_HANDLE.
        if (!rd.ok() || it == m_streams.end() || it->second.kind != SimStream::Kind::Live)
            return answer(h, LW_ERR_INVALID_HANDLE);
        if (!spec.audio || !dev.clips().audio())
            return answer(h, LW_ERR_NOT_SUPPORTED);
        it->second.audio = enable != 0;
        return answer(h, LW_OK);
    }
    case MsgType::RecordFind: {
        size_t n = 0;
        const uint8_t* p = rd.bytes(&n, sizeof(LW_RECORD_COND));
        const uint32_t max = rd.u32();
        if (!rd.ok() || n != sizeof(LW_RECORD_COND) || max == 0 || max > uint32_t(lwwire::kRecordPageMax))
            return badRequest();
        LW_RECORD_COND c;
        std::memcpy(&c, p, n);
        // Queries are logged after the size checks but before the channel check, so takequeries
        // also lists queries refused for their channel or by a queued failure.
        dev.recordQueries << QStringLiteral("%1:%2").arg(c.channel).arg(c.recordType);
        if (c.channel < 0 || c.channel >= spec.channels())
            return answer(h, LW_ERR_CHANNEL_NOT_EXIST);
        if (const int code = dev.takeFailure(QStringLiteral("record")))
            return answer(h, code);
        const QDateTime from = fromFields(c.start.year, c.start.month, c.start.day, c.start.hour,
                                          c.start.minute, c.start.second);
        const QDateTime to =
            fromFields(c.end.year, c.end.month, c.end.day, c.end.hour, c.end.minute, c.end.second);
        if (!from.isValid() || !to.isValid())
            return badRequest();
        // extraWord 1 sizes the files at the sub stream's rate, anything else at the main
        // stream's; without a clip the files get size 0.
        const Clip* clip = dev.clips().video(spec.h265Channels.contains(c.channel),
                                             c.extraWord == 1 ? spec.subSize : spec.mainSize);
        const QVector<RecordFile> files =
            findRecords(c.channel, c.recordType, from.toSecsSinceEpoch(), to.toSecsSinceEpoch(), int(max),
                        clip ? clip->bytesPerSecond() : 0, QDateTime::currentSecsSinceEpoch());
        std::vector<LW_RECORD_FILE> out(size_t(files.size()));
        // A picture's size is that of the channel's JPEG (the time on it changes it by a few per cent).
        const qint64 pictureBytes =
            files.isEmpty() || !files.first().picture ? 0 : dev.clips().pictureBytes(spec.mainSize);
        for (int i = 0; i < files.size(); ++i) {
            LW_RECORD_FILE& f = out[size_t(i)];
            f = LW_RECORD_FILE{};
            f.channel = files[i].channel;
            // Sizes above INT32_MAX are capped to fit the 32-bit field.
            f.fileSize = int32_t(
                qMin<qint64>(files[i].picture && pictureBytes > 0 ? pictureBytes : files[i].size, INT32_MAX));
            f.recordType = files[i].type;
            // The name is cut to leave room for a terminating zero in the zero-filled entry.
            const QByteArray name = files[i].name.toLatin1().left(sizeof f.fileName - 1);
            std::memcpy(f.fileName, name.constData(), size_t(name.size()));
            f.start = fileTime(files[i].start);
            f.end = fileTime(files[i].end);
        }
        BodyWriter w;
        // The file count, then the LW_RECORD_FILE entries as raw bytes.
        w.u32(uint32_t(out.size())).bytes(out.data(), out.size() * sizeof(LW_RECORD_FILE));
        if (const int delayMs = dev.recordAnswerDelayMs(); delayMs > 0) {
            // Answered later on this connection (gone with it), its other requests served meanwhile.
            QTimer::singleShot(delayMs, this, [this, h, w]() mutable { answer(h, LW_OK, &w); });
            return;
        }
        return answer(h, LW_OK, &w);
    }
    case MsgType::PlayFile:
    case MsgType::PlayTime: {
        const quint32 id = rd.u32();
        size_t n = 0;
        const uint8_t* p = rd.bytes(&n, sizeof(LW_RECORD_FILE));
        const bool download = rd.u8() != 0;
        if (!rd.ok())
            return badRequest();
        // A queued playback failure is taken before the body's size is checked, so a malformed
        // PlayFile or PlayTime still uses one up.
        if (const int code = dev.takeFailure(QStringLiteral("playback")))
            return answer(h, code);
        int code;
        if (type == MsgType::PlayFile) {
            if (n != sizeof(LW_RECORD_FILE))
                return badRequest();
            LW_RECORD_FILE f;
            std::memcpy(&f, p, n);
            const QDateTime s = fromFields(f.start.year, f.start.month, f.start.day, f.start.hour,
                                           f.start.minute, f.start.second);
            const QDateTime e =
                fromFields(f.end.year, f.end.month, f.end.day, f.end.hour, f.end.minute, f.end.second);
            if (!s.isValid() || !e.isValid())
                return badRequest();
            // A picture file (named as the record query names pictures) is sent as the JPEG it is.
            const QByteArray name(f.fileName, int(strnlen(f.fileName, sizeof f.fileName)));
            if (name.endsWith(".jpg"))
                code = startPicture(id, f.channel, s.toSecsSinceEpoch(), download);
            else
                code = startPlayback(id, f.channel, s.toSecsSinceEpoch(), e.toSecsSinceEpoch(), download,
                                     true, f.fileSize);
        } else {
            if (n != sizeof(LW_RECORD_COND))
                return badRequest();
            LW_RECORD_COND c;
            std::memcpy(&c, p, n);
            const QDateTime s = fromFields(c.start.year, c.start.month, c.start.day, c.start.hour,
                                           c.start.minute, c.start.second);
            const QDateTime e =
                fromFields(c.end.year, c.end.month, c.end.day, c.end.hour, c.end.minute, c.end.second);
            if (!s.isValid() || !e.isValid())
                return badRequest();
            // fileSize 0 makes startPlayback size the span from the clip's rate.
            code =
                startPlayback(id, c.channel, s.toSecsSinceEpoch(), e.toSecsSinceEpoch(), download, false, 0);
        }
        return answer(h, code);
    }
    case MsgType::PlayControl: {
        const quint32 id = rd.u32();
        const int command = rd.i32(), value = rd.i32();
        auto it = m_streams.find(id);
        if (!rd.ok() || it == m_streams.end() || it->second.kind != SimStream::Kind::Playback)
            return answer(h, LW_ERR_INVALID_HANDLE);
        if (const int code = dev.takeFailure(QStringLiteral("control")))
            return answer(h, code);
        SimStream& s = it->second;
        switch (command) {
        case LW_PLAY_PAUSE:
            s.paused = true;
            break;
        case LW_PLAY_RESUME:
            s.paused = false;
            // Resuming restarts the schedule at now, so the paused time is not made up in a burst
            // of frames.
            s.nextDueUs = steadyUs();
            break;
        case LW_PLAY_SEEK: {
            qint64 t;
            // A by-file value is a byte offset scaled into the span (fileSize 300,000,000 over 600
            // s: 150,000,000 lands 300 s in); a by-time value at or after the span start is an
            // absolute time_t, a smaller one seconds from the start.
            if (s.byFile)
                t = s.spanStart + (s.fileSize > 0 ? qint64(double(value) / double(s.fileSize) *
                                                           double(s.spanEnd - s.spanStart))
                                                  : 0);
            else
                t = value >= s.spanStart ? qint64(value) : s.spanStart + qMax(0, value);
            // Negative values and times past the span's end are refused, leaving the stream where
            // it was.
            if (value < 0 || t > s.spanEnd)
                return answer(h, LW_ERR_PARAM);
            s.mediaMs = t * 1000;
            s.pos = 0; // the loop starts with a key frame
            s.lastReportSec = -1;
            s.nextDueUs = steadyUs();
            break;
        }
        case LW_PLAY_FASTER:
        case LW_PLAY_SLOWER: {
            // The level moves by value steps, at least one, and stays within -4..4; at 25 fps
            // level 2 (400 %) gives 1000000 * 100 / (25 * 400) = 10000 us a frame, or 100 frames a
            // second.
            const int step = qMax(1, value);
            s.speedLevel = qBound(-4, s.speedLevel + (command == LW_PLAY_FASTER ? step : -step), 4);
            s.frameUs = 1000000 * 100 / (s.clip->fps * speedPercent(s.speedLevel));
            break;
        }
        default:
            return answer(h, LW_ERR_PARAM);
        }
        return answer(h, LW_OK);
    }
    case MsgType::Ptz: {
        const int channel = rd.i32(), command = rd.i32(), x = rd.i32(), y = rd.i32(), z = rd.i32(),
                  flag = rd.i32();
        if (!rd.ok())
            return badRequest();
        if (channel < 0 || channel >= spec.channels())
            return answer(h, LW_ERR_CHANNEL_NOT_EXIST);
        if (const int code = dev.takeFailure(QStringLiteral("ptz")))
            return answer(h, code);
        // Only presets 1..kMaxPresets are stored, while a clear removes any number; stored presets
        // make up the PtzPresets answer.
        if (command == LW_PTZ_PRESET_SET && x >= 1 && x <= lwwire::kMaxPresets)
            dev.ptzPresets[channel].insert(x);
        else if (command == LW_PTZ_PRESET_CLEAR)
            dev.ptzPresets[channel].remove(x);
        // Every accepted PTZ command counts, preset ones included; lastPtz keeps its six values
        // for the lastptz command.
        ++dev.ptzCount;
        dev.lastPtz =
            QStringLiteral("%1 %2 %3 %4 %5 %6").arg(channel).arg(command).arg(x).arg(y).arg(z).arg(flag);
        std::fprintf(stderr, "devsim: %s: PTZ %s\n", qPrintable(spec.name), qPrintable(dev.lastPtz));
        return answer(h, LW_OK);
    }
    case MsgType::MouseClick: {
        size_t n = 0;
        const uint8_t* p = rd.bytes(&n, sizeof(LW_MOUSE_CLICK));
        if (!rd.ok() || n != sizeof(LW_MOUSE_CLICK))
            return badRequest();
        LW_MOUSE_CLICK c;
        std::memcpy(&c, p, n);
        dev.lastMouse = QStringLiteral("%1 %2 %3").arg(c.x).arg(c.y).arg(c.action);
        std::fprintf(stderr, "devsim: %s: mouse %s\n", qPrintable(spec.name), qPrintable(dev.lastMouse));
        return answer(h, LW_OK);
    }
    case MsgType::DeviceAction: {
        const int action = rd.i32();
        // Only actions 0 and 1 are accepted; the last is kept for lastaction.
        if (!rd.ok() || action < 0 || action > 1)
            return badRequest();
        dev.lastAction = action;
        std::fprintf(stderr, "devsim: %s: device action %d\n", qPrintable(spec.name), action);
        return answer(h, LW_OK);
    }
    case MsgType::TalkStart: {
        const quint32 id = rd.u32();
        // A talk id already open is a bad request; talk support is checked before any queued
        // failure.
        if (!rd.ok() || m_talks.count(id))
            return badRequest();
        if (!spec.talk)
            return answer(h, LW_ERR_NOT_SUPPORTED);
        if (const int code = dev.takeFailure(QStringLiteral("talk")))
            return answer(h, code);
        m_talks.insert(id);
        return answer(h, LW_OK);
    }
    case MsgType::TalkStop:
        m_talks.erase(rd.u32());
        return answer(h, LW_OK);
    case MsgType::TalkData: {
        const quint32 id = rd.u32();
        size_t n = 0;
        const uint8_t* p = rd.bytes(&n, 64 * 1024);
        // Talk data gets no answer; frames for unknown ids or with a bad body are dropped
        // uncounted.
        if (rd.ok() && m_talks.count(id)) {
            ++dev.talkFrames;
            echoTalk(id, p, n);
        }
        return;
    }
    case MsgType::Identity:
        return answer(h, LW_OK);
    default:
        return answer(h, LW_ERR_NOT_SUPPORTED);
    }
}

// The talk frame of the client: 00 00 01 F0, codec (14 A-law, 10 mu-law, 7 8-bit PCM + 128, 12 16-bit PCM
// with every byte + 128), 2, payload length (LE16), payload. The device plays it back at once.
void DeviceConnection::echoTalk(quint32 id, const uint8_t* data, size_t len)
{
    // Frames shorter than the 8-byte head or without the 00 00 01 F0 start are ignored.
    if (len < 8 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0xF0)
        return;
    const size_t n = size_t(data[6] | (data[7] << 8));
    // A zero length or one longer than the bytes after the head drops the frame.
    if (n == 0 || n > len - 8)
        return;
    const uint8_t* p = data + 8;
    QByteArray payload;
    int codec;
    switch (data[4]) {
    case 14:
        codec = int(mediaframe::MediaCodec::G711A);
        payload = QByteArray(reinterpret_cast<const char*>(p), int(n));
        break;
    case 10:
        codec = int(mediaframe::MediaCodec::G711U);
        payload = QByteArray(reinterpret_cast<const char*>(p), int(n));
        break;
    case 12:
        codec = int(mediaframe::MediaCodec::Pcm16);
        // Each byte of the 16-bit samples carries +128; subtracting it restores them, and an odd
        // last byte is dropped.
        payload.resize(int(n & ~size_t(1)));
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(uint8_t(p[i] - 128));
        break;
    case 7:
        codec = int(mediaframe::MediaCodec::Pcm16);
        // Each 8-bit sample becomes a 16-bit one: byte 200 gives (200 - 128) << 8 = 18432, byte 0
        // gives -32768.
        payload.resize(int(2 * n));
        for (size_t i = 0; i < n; ++i)
            qToLittleEndian(qint16((int(p[i]) - 128) << 8), payload.data() + 2 * i);
        break;
    default:
        return;
    }
    // The echo goes back as talk audio on the same id, stamped with the device clock.
    sendFrame(MsgType::TalkAudio, id, codec, false, QSize(), m_device->deviceTimeMs(), payload);
}

void DeviceConnection::tick(qint64 nowUs)
{
    // Sends nothing while the socket is not connected, e.g. after disconnectFromHost.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Live streams run until closed; a playback is erased here once tickPlayback reports its end.
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        SimStream& s = it->second;
        if (s.kind == SimStream::Kind::Live) {
            tickLive(s, nowUs);
            ++it;
        } else if (!tickPlayback(s, nowUs)) {
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
}

void DeviceConnection::tickLive(SimStream& s, qint64 nowUs)
{
    if (liveHeldByStall(s, nowUs))
        return;
    // After more than a second behind, e.g. a blocked event loop, the schedule restarts at now
    // instead of sending every missed frame.
    if (nowUs - s.nextDueUs > kLateResetUs)
        s.nextDueUs = nowUs;
    const DeviceSpec& spec = m_device->spec();
    // Sends every frame due by now; at 25 fps with ticks 100 ms apart that is two or three frames
    // a tick.
    while (s.nextDueUs <= nowUs) {
        const ClipFrame& f = s.clip->frames[s.pos];
        s.pos = (s.pos + 1) % s.clip->frames.size();
        s.nextDueUs += s.frameUs;
        // Live frames are stamped with the device clock at sending time, not with a position in
        // the clip.
        const qint64 timeMs = m_device->deviceTimeMs();
        if (m_socket->bytesToWrite() > kLiveBacklogBytes)
            s.waitKey = true; // the viewer cannot keep up: skip to the next key frame
        // A skipped frame still advances pos and the schedule, so the stream keeps its pace while
        // it waits for a key frame.
        if (s.waitKey && !f.key)
            continue;
        s.waitKey = false;
        // Live frames carry the device's configured stream size, not the clip's own.
        sendFrame(MsgType::MediaFrame, s.id, s.clip->codec, f.key,
                  s.streamKind == 0 ? spec.mainSize : spec.subSize, timeMs, f.data);
        // One audio frame goes with each video frame sent, so skipped video frames skip audio too;
        // the audio loop keeps its own position.
        if (s.audio) {
            const Clip* a = m_device->clips().audio();
            sendFrame(MsgType::MediaFrame, s.id, a->codec, false, QSize(), timeMs,
                      a->frames[s.audioPos].data);
            s.audioPos = (s.audioPos + 1) % a->frames.size();
        }
    }
}

void DeviceConnection::reportPosition(SimStream& s, bool force)
{
    qint64 total, current;
    if (s.download) {
        total = s.totalBytes;
        // Download progress is in bytes and stops one short of the total, so completion shows only
        // with the end marker; playback progress is in seconds from the span start.
        current = qMin(s.sentBytes, total - 1);
    } else {
        total = s.spanEnd - s.spanStart;
        current = s.mediaMs / 1000 - s.spanStart;
    }
    // Unforced reports come at most once per 200 ms for downloads, and once per change of the
    // whole second for playback.
    if (!force) {
        if (s.download ? (steadyUs() - s.lastReportUs < kDownloadReportUs) : (current == s.lastReportSec))
            return;
    }
    s.lastReportSec = current;
    s.lastReportUs = steadyUs();
    BodyWriter w;
    w.u32(s.id).i32(int32_t(qMin<qint64>(total, INT32_MAX))).i32(int32_t(qMin<qint64>(current, INT32_MAX)));
    send(MsgType::Position, QByteArray(reinterpret_cast<const char*>(w.data().data()), int(w.data().size())));
}

bool DeviceConnection::tickPlayback(SimStream& s, qint64 nowUs)
{
    // A paused or held playback sends nothing and keeps its place; once resumed, a paced one more
    // than a second behind has its schedule restarted below.
    if (s.paused || m_device->playbackHeld())
        return true;
    // A picture is sent once; moving mediaMs to the end makes the loop below finish the stream on
    // this same tick.
    if (!s.picture.isEmpty() && s.mediaMs < s.spanEnd * 1000) {
        // A picture is one frame: the whole JPEG, then the end.
        sendFrame(MsgType::MediaFrame, s.id, int(mediaframe::MediaCodec::Jpeg), true, s.pictureSize,
                  s.mediaMs, s.picture);
        s.sentBytes = s.totalBytes;
        s.mediaMs = s.spanEnd * 1000;
    }
    // Downloads send up to 400 frames a tick as fast as the socket drains; paced playback has no
    // practical frame limit and stops at the first frame not yet due.
    int budget = s.download ? kDownloadFramesPerTick : 1 << 20;
    if (!s.download && nowUs - s.nextDueUs > kLateResetUs)
        s.nextDueUs = nowUs;
    while (budget-- > 0) {
        // At the end, a forced final position, then a Position with total 0 and current -1 as the
        // end marker; false makes tick() erase the stream.
        if (s.mediaMs >= s.spanEnd * 1000) {
            reportPosition(s, true);
            BodyWriter w;
            w.u32(s.id).i32(0).i32(-1);
            send(MsgType::Position,
                 QByteArray(reinterpret_cast<const char*>(w.data().data()), int(w.data().size())));
            return false;
        }
        // A download stops for this tick once more than 1 MiB waits in the socket.
        if (s.download ? m_socket->bytesToWrite() > kDownloadBacklogBytes : s.nextDueUs > nowUs)
            break;
        const ClipFrame& f = s.clip->frames[s.pos];
        s.pos = (s.pos + 1) % s.clip->frames.size();
        sendFrame(MsgType::MediaFrame, s.id, s.clip->codec, f.key, s.clip->size, s.mediaMs, f.data);
        // Payload plus the fixed headers, the same measure totalBytes estimated.
        s.sentBytes += f.data.size() + qint64(lwwire::kHeaderSize + 8 + mediaframe::kHeaderSize);
        // Media time advances by one frame duration whatever the speed, so at 400 % the position
        // moves four seconds each real second; 1000 / fps rounds down, e.g. 33 ms at 30 fps.
        s.mediaMs += 1000 / s.clip->fps;
        s.nextDueUs += s.frameUs;
        reportPosition(s, false);
    }
    return true;
}
