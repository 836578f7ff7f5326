#pragma once
// What devsim serves: a fleet of simulated devices, read from a small INI file, or the default fleet.
//
// File format (every key optional except the [device.*] groups themselves):
//
//   [fleet]
//   control_port=29000        TCP control socket for tests (0 = any free port)
//   discovery_port=29010      UDP LAN discovery (0 = any free port)
//   ddns_port=29011           TCP DDNS server answering by device serial (0 = any free port)
//   clip_seconds=2            length of the encoded loop each stream repeats
//   clip=bars                 the streams' picture: bars (colour bars, a moving square and a frame
//                             counter, which tests read back) or motion (the ffmpeg tool's testsrc2
//                             with sensor noise at a camera's bit rate, for benchmarks)
//   fps=25
//
//   [device.Lobby NVR]        one group per device; the name after "device." is its name
//   port=29001                TCP service port on 127.0.0.1 (0 = any free port)
//   address=127.0.0.2         the device's network address: what LAN search reports, and where it is
//                             served too (a loopback address 127.x.y.z; default 127.0.0.1)
//   user=admin                credentials
//   password=admin
//   type=nvr                  dvr | nvr | ipc | hvr | ivr | mvr
//   analog=0                  analog channel count
//   digital=8                 digital (IP) channel count (a recorder may have no channel at all)
//   alarm_in=4
//   alarm_out=2
//   firmware=V2.62.R09        firmware version text
//   build=2017-11-02 10:20:30 firmware build date and time
//   model=ZV-N8108            model text
//   serial=ZVN8108A0001       serial number, also the P2P id
//   mac=00:1f:5a:00:00:01
//   talk=1                    can talk
//   audio=1                   live streams can carry G.711 A-law audio
//   main=704x576              main stream size
//   sub=352x288               sub stream size
//   h265=7                    channels (0-based, comma separated) whose streams are H.265
//   alarm_timer_s=0           > 0: a motion alarm on channel 0 turns on and off every so many seconds
//   max_connections=16        logins beyond this are refused as "in use"
//   class_word=0              the device class word of the login answer (word 396); the device kinds
//                             the client knows answer 0, which lets the client offer remote
//                             configuration, clock sync and talk; any other value hides them
//
// Texts are UTF-8 in the file; devsim sends them to clients in CP936.

#include "ClipLibrary.h"

#include <QDateTime>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector>

struct DeviceSpec {
    QString name;
    quint16 port = 0;
    QString address = QStringLiteral("127.0.0.1");
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    int type = 2; // LW_DEVTYPE_*
    int analog = 0;
    int digital = 0;
    int alarmIn = 0;
    int alarmOut = 0;
    QString firmware = QStringLiteral("V2.62.R09");
    QDateTime build = QDateTime(QDate(2017, 11, 2), QTime(10, 20, 30));
    QString model;
    QString serial;
    QString mac;
    bool talk = true;
    bool audio = true;
    QSize mainSize = QSize(704, 576);
    QSize subSize = QSize(352, 288);
    QSet<int> h265Channels;
    int alarmTimerS = 0;
    int maxConnections = 16;
    // The login answer's device class word; the kind travels in the device-type word (312).
    int classWord = 0;

    int channels() const { return analog + digital; }
};

struct FleetConfig {
    quint16 controlPort = 0;
    quint16 discoveryPort = 0;
    quint16 ddnsPort = 0;
    int clipSeconds = 2;
    ClipPicture clipPicture = ClipPicture::Bars;
    int fps = 25;
    QVector<DeviceSpec> devices;

    // Reads a config file. On failure returns false with a reason.
    static bool load(const QString& path, FleetConfig* out, QString* error);
    // The fleet devsim serves without a config, on fixed loopback ports: control 29000, discovery 29010,
    // DDNS 29011,
    // "Demo NVR" 29001 (8 digital channels, channel 8 in H.265), "Demo IPC 1" 29002, "Demo IPC 2" 29003,
    // "Demo DVR" 29004 (4 analog channels). User admin, password admin on every device. Each has a
    // network address of its own (127.0.0.1 to 127.0.0.4), so LAN search tells them apart; every device
    // is also served on 127.0.0.1.
    static FleetConfig defaultFleet();
};

int deviceTypeFromText(const QString& text); // -1 when unknown
