#pragma once
// The demo data folder's devices served by devsim, for the tests that start it (DevsimProcess) in
// their place: the fleet text of the default demo fleet (FleetConfig::defaultFleet()), and the demo
// data.xml pointed at the ports devsim serves them on. For tests that link devsim's test support.
#include <QString>
#include <QStringList>

#include "DevsimProcess.h"
#include "FleetConfig.h"

// One device section a device, named as in the fleet with blanks as underscores, with its channel
// and alarm counts, a one-second clip and small streams (160x120 main, 96x64 sub) so that a test
// decodes little.
inline QString DefaultFleetText()
{
    static const QStringList types = {"dvr", "nvr", "ipc", "hvr", "ivr", "mvr"};
    QString text = QStringLiteral("[fleet]\nclip_seconds=1\n");
    for (const DeviceSpec& d : FleetConfig::defaultFleet().devices)
        text += QStringLiteral("[device.%1]\ntype=%2\nanalog=%3\ndigital=%4\nalarm_in=%5\nalarm_out=%6\n"
                               "main=160x120\nsub=96x64\n")
                    .arg(QString(d.name).replace(QLatin1Char(' '), QLatin1Char('_')), types.value(d.type))
                    .arg(d.analog)
                    .arg(d.digital)
                    .arg(d.alarmIn)
                    .arg(d.alarmOut);
    return text;
}

// Replaces, in the text of the demo data folder's data.xml, each demo device's port by the one the
// running devsim serves it on. False (the text partly rewritten) when devsim serves some device on
// no port.
inline bool UseDevsimPorts(QString* xml, const DevsimProcess& sim)
{
    for (const DeviceSpec& d : FleetConfig::defaultFleet().devices) {
        const int port = sim.port(d.name);
        if (port <= 0)
            return false;
        xml->replace(QStringLiteral("Port=\"%1\"").arg(d.port), QStringLiteral("Port=\"%1\"").arg(port));
    }
    return true;
}
