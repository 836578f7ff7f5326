#pragma once
// devsim's default fleet for tests that run the program against it: the config text that starts the
// fleet's devices on free ports with small streams, and the demo data folder's data.xml (which lists
// the same devices on the fleet's fixed ports) pointed at the ports of a running devsim.
// Header-only; include it only from tests that link devsim_core and devsim_testsupport.
#include <QFile>
#include <QString>
#include <QStringList>

#include "DevsimProcess.h"
#include "FleetConfig.h"

// The config text of the default fleet (ports left to devsim, each device at its own network address)
// with 160x120 / 96x64 streams that encode fast. nvrChannels > 0 gives the NVR that many digital channels
// (the device reports them at its login, and the program's tree follows).
inline QString DevsimFleetText(int nvrChannels = 0)
{
    static const QStringList types = {"dvr", "nvr", "ipc", "hvr", "ivr", "mvr"};
    QString text = QStringLiteral("[fleet]\nclip_seconds=1\n");
    for (const DeviceSpec& d : FleetConfig::defaultFleet().devices) {
        const int digital = d.type == 1 && nvrChannels > 0 ? nvrChannels : d.digital;
        text += QStringLiteral("[device.%1]\ntype=%2\naddress=%3\nanalog=%4\ndigital=%5\nalarm_in=%6\n"
                               "alarm_out=%7\nmain=160x120\nsub=96x64\n")
                    .arg(QString(d.name).replace(QLatin1Char(' '), QLatin1Char('_')), types.value(d.type),
                         d.address)
                    .arg(d.analog)
                    .arg(digital)
                    .arg(d.alarmIn)
                    .arg(d.alarmOut);
    }
    return text;
}

// The demo data.xml at demoPath with each device's fixed port replaced by the port the running sim
// serves it on. Empty when the file cannot be read or the sim does not serve a device of the fleet.
inline QByteArray DemoDataForSim(const QString& demoPath, const DevsimProcess& sim)
{
    QFile demo(demoPath);
    if (!demo.open(QIODevice::ReadOnly))
        return QByteArray();
    QString xml = QString::fromUtf8(demo.readAll());
    for (const DeviceSpec& d : FleetConfig::defaultFleet().devices) {
        const int port = sim.port(d.name);
        if (port <= 0)
            return QByteArray();
        xml.replace(QStringLiteral("Port=\"%1\"").arg(d.port), QStringLiteral("Port=\"%1\"").arg(port));
    }
    return xml.toUtf8();
}
