#pragma once
// The whole simulator: the devices of a FleetConfig, the shared clips, the ticker that paces every
// stream, LAN discovery over UDP, a DDNS server (DdnsResponder.h) and the control socket for tests. One
// thread (the Qt event loop).
//
// Control socket: one command a line, one answer line "OK ..." or "ERR reason". A device is named by its
// name or its port.
//   ports                          OK control=P discovery=P ddns=P <name>=<port> ...
//   alarm <dev> <ch> <type> <st>   sends an alarm (status 0 on, 1 off) to logins with the alarm channel
//                                  open; OK <logins reached>
//   drop <dev>                     drops every connection of the device; OK <logins dropped>
//   fail <dev> <op> <code> [n]     the next request (the next n, default 1) of op (login stream config
//                                  record playback control talk ptz any; control: pause, seek, speed of
//                                  a playback or download; read:<cmd> and write:<cmd> for one
//                                  configuration command) is answered with code, or not at all for the
//                                  code "silent"; code 0 takes back what was set for op; OK
//   limit <dev> <cmd> <bytes>      reads of a configuration command answer at most bytes (0: all); OK
//   stall <dev> <ms>               the device reads no request and sends no live data for ms, then handles
//                                  the requests in order and resumes its live streams at a key frame; OK
//   hold <dev> <ms>                the device's playbacks and downloads send nothing for ms; OK
//   slowrecord <dev> <ms>          every record query page is answered ms after it was asked (0: at once),
//                                  while the device serves its other requests; OK
//   writes <dev> <cmd>             OK <number of client writes of the command so far>
//   lastwrite <dev> <cmd>          OK <channel> <hex bytes> of the last configuration write, ERR none
//   setrecord <dev> <cmd> <ch> <hex>  writes a configuration record as a client would (not logged as written)
//   getrecord <dev> <cmd> <ch>     OK <hex>
//   lastptz <dev>                  OK <channel> <command> <x> <y> <z> <flag>
//   ptzcount <dev>                 OK <number of PTZ commands the device took so far>
//   lastmouse <dev>                OK <x> <y> <action>
//   lastaction <dev>               OK <action>
//   takequeries <dev>              OK <channel>:<type> ... of every record query (each page of one)
//                                  since the last takequeries, in order
//   time <dev>                     OK yyyy-MM-dd HH:mm:ss (the device's local clock)
//   connections <dev>              OK <logged-in connections> <streams>
//   talks <dev>                    OK <open talks> <talk data frames taken so far>
//   stats                          OK frames=N bytes=N streams=N cpu_us=N
//   quit                           OK, then devsim exits

#include "ClipLibrary.h"
#include "DdnsResponder.h"
#include "FleetConfig.h"
#include "SimDevice.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

class Fleet : public QObject {
    Q_OBJECT
public:
    explicit Fleet(const FleetConfig& config);

    // Encodes the clips the fleet needs, opens every port and prints the READY line on stdout.
    bool start(QString* error);

    ClipLibrary& clips() { return m_clips; }
    const FleetConfig& config() const { return m_config; }
    SimDevice* device(const QString& nameOrPort) const;

private:
    void tick();
    void onDiscovery();
    void onControlConnection();
    QString control(const QString& line);

    FleetConfig m_config;
    ClipLibrary m_clips;
    QList<SimDevice*> m_devices;
    QTimer m_ticker;
    QUdpSocket m_discovery;
    QTcpServer m_control;
    DdnsResponder m_ddns{&m_devices};
    SentTotals m_sent;
};
