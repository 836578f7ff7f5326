#pragma once
// One simulated device (SimDevice) and one client connection to it (DeviceConnection), speaking the
// wire protocol of libLinkwright (LwWire.h). Everything runs on devsim's one thread (Qt event loop):
// sockets deliver requests, and the fleet's ticker calls DeviceConnection::tick to send the frames that
// are due.

#include "ClipLibrary.h"
#include "ConfigStore.h"
#include "FleetConfig.h"
#include "LwWire.h"
#include <climits>

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <set>

class DeviceConnection;

// What the devices of a fleet have sent (frame messages and their bytes), for the control socket's
// stats. Only devsim's one thread touches it.
struct SentTotals {
    qint64 frames = 0;
    qint64 bytes = 0;
};

// The steady clock in microseconds, which paces every stream.
qint64 steadyUs();

// A live stream, playback or download being sent on a connection.
struct SimStream {
    enum class Kind { Live, Playback };
    Kind kind = Kind::Live;
    quint32 id = 0;
    int channel = 0;
    int streamKind = 0; // live: 0 main, 1 sub
    const Clip* clip = nullptr;
    int pos = 0;          // next clip frame
    bool waitKey = false; // frames were dropped: resume at the next key frame
    bool audio = false;   // live: G.711 audio interleaved
    int audioPos = 0;
    qint64 nextDueUs = 0;   // steady clock time of the next frame
    qint64 frameUs = 40000; // interval between frames at the current speed

    // playback and download
    bool download = false;
    bool byFile = false;
    bool paused = false;
    int speedLevel = 0;   // -4..4: 1/16x .. 16x
    qint64 spanStart = 0; // time_t
    qint64 spanEnd = 0;
    qint64 mediaMs = 0;    // absolute time of the next frame
    qint64 fileSize = 0;   // by file: the file's size, which seeks by byte address
    qint64 totalBytes = 0; // download: what the whole transfer is expected to carry
    qint64 sentBytes = 0;
    qint64 lastReportSec = -1;
    qint64 lastReportUs = 0;
    // a picture file: its JPEG, sent once instead of the clip's frames
    QByteArray picture;
    QSize pictureSize;
};

class SimDevice : public QObject {
    Q_OBJECT
public:
    // The clip library and the totals are the fleet's and outlive the device.
    SimDevice(ClipLibrary* clips, SentTotals* sent, const DeviceSpec& spec);
    bool listen(QString* error);
    // Serves the device also at the address of its network record (command 20) when that is another
    // loopback address than 127.0.0.1, on the same port: after a change of the record (a LAN network
    // change, a client's write, the control socket) the device answers at its new address, and no
    // longer at the one before. It always answers on 127.0.0.1 as well. Returns false when the new
    // address cannot be served (logged on stderr).
    bool followNetworkAddress();
    // The address of the network record (IPv4, host order).
    quint32 networkAddress();

    const DeviceSpec& spec() const { return m_spec; }
    quint16 port() const { return m_server.serverPort(); }
    ConfigStore& store() { return m_store; }
    ClipLibrary& clips() const { return *m_clips; }
    void countSent(qint64 bytes)
    {
        ++m_sent->frames;
        m_sent->bytes += bytes;
    }
    QList<DeviceConnection*> connections() const;

    // Hooks of the control socket.
    int injectAlarm(int channel, int type, int status); // connections reached
    int dropLinks();                                    // connections dropped
    // The next `times` requests of op are answered with code (kNoAnswer: not answered at all); code 0
    // takes back what was set. Configuration requests also look for "read:<command>" or
    // "write:<command>" before "config".
    static constexpr int kNoAnswer = INT_MIN;
    void failNext(const QString& op, int code, int times = 1);
    int takeFailure(const QString& op); // 0 or the code set for op (or "any")
    int takeConfigFailure(bool write, int command);
    // Reads of a command answer at most this many bytes (0: the whole record again), as an older firmware
    // whose record is shorter would.
    void limitAnswer(int command, int bytes) { m_answerLimit[command] = bytes; }
    int answerLimit(int command) const { return m_answerLimit.value(command, 0); }
    // For ms from now the device reads no request (as a slow device or relay would); what arrives in the
    // meantime is then handled in order.
    void stall(int ms) { m_stallEndUs = steadyUs() + qint64(ms) * 1000; }
    int stallLeftMs() const { return int(qMax<qint64>(0, m_stallEndUs - steadyUs()) / 1000); }
    // For ms from now the device's playbacks and downloads send nothing (a transfer that hangs while its
    // connection stays up), then go on where they stopped.
    void holdPlayback(int ms) { m_holdEndUs = steadyUs() + qint64(ms) * 1000; }
    bool playbackHeld() const { return steadyUs() < m_holdEndUs; }
    // Every record query page is answered ms after it arrived (a device slow to search its disk); 0 at once.
    void slowRecordAnswers(int ms) { m_recordAnswerDelayMs = ms; }
    int recordAnswerDelayMs() const { return m_recordAnswerDelayMs; }

    qint64 deviceTimeMs() const;
    void setDeviceTime(const QDateTime& local);

    QString lastPtz;
    int ptzCount = 0;                // PTZ commands taken (refused ones not counted)
    QMap<int, QSet<int>> ptzPresets; // channel -> the preset numbers stored on it (PTZ set and clear)
    QString lastMouse;
    int lastAction = -1;
    int talkFrames = 0; // talk data frames taken on open talks
    // Every record query the device was asked, in order, as "channel:type" (the control port's
    // takequeries hands them out and empties the list).
    QStringList recordQueries;

private:
    void onNewConnection();
    void onAlarmTimer();

    ClipLibrary* m_clips;
    SentTotals* m_sent;
    DeviceSpec m_spec;
    ConfigStore m_store;
    QTcpServer m_server;
    QTcpServer m_lanServer; // on the network record's address, when it is not 127.0.0.1
    QTimer m_alarmTimer;
    bool m_timerAlarmOn = false;
    qint64 m_clockOffsetMs = 0;
    struct Failure {
        int code;
        int times; // requests still to fail
    };
    QMap<QString, Failure> m_failNext;
    int takeFailureOf(const QString& key); // 0 when none is set for exactly this key
    QMap<int, int> m_answerLimit;
    qint64 m_stallEndUs = 0;
    qint64 m_holdEndUs = 0;
    int m_recordAnswerDelayMs = 0;
};

class DeviceConnection : public QObject {
    Q_OBJECT
public:
    DeviceConnection(SimDevice* device, QTcpSocket* socket);

    bool loggedIn() const { return m_loggedIn; }
    bool alarmOpen() const { return m_alarmOpen; }
    int streamCount() const { return int(m_streams.size()); }
    int talkCount() const { return int(m_talks.size()); }
    QString clientName() const { return m_clientName; }
    QString peer() const;
    void sendAlarm(int channel, int type, int status);
    void drop();
    // Sends what is due at the steady clock time nowUs.
    void tick(qint64 nowUs);

private:
    void onReadyRead();
    void handle(const lwwire::Header& h, const uint8_t* body);
    void answer(const lwwire::Header& h, int result, lwwire::BodyWriter* payload = nullptr);
    void send(lwwire::MsgType type, const QByteArray& body);
    bool sendFrame(lwwire::MsgType type, quint32 id, int codec, bool key, QSize size, qint64 timeMs,
                   const QByteArray& payload);
    int startPlayback(quint32 id, int channel, qint64 start, qint64 end, bool download, bool byFile,
                      qint64 fileSize);
    // The picture of channel taken at start (a time the record query gives a picture), sent as one JPEG
    // frame.
    int startPicture(quint32 id, int channel, qint64 start, bool download);
    void tickLive(SimStream& s, qint64 nowUs);
    bool liveHeldByStall(SimStream& s, qint64 nowUs); // LiveStall.cpp
    bool tickPlayback(SimStream& s, qint64 nowUs);    // false when the stream ended
    void reportPosition(SimStream& s, bool force);
    void echoTalk(quint32 id, const uint8_t* data, size_t len);

    SimDevice* m_device;
    QPointer<QTcpSocket> m_socket;
    lwwire::MessageParser m_parser;
    bool m_loggedIn = false;
    bool m_alarmOpen = false;
    QString m_clientName;
    std::map<quint32, SimStream> m_streams;
    std::set<quint32> m_talks;
};
