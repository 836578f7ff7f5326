#pragma once
// devsim's default fleet for tests that run the program against it: the config text that starts the
// fleet's devices on free ports with small streams, and the demo data folder's data.xml (which lists
// the same devices on the fleet's fixed ports) pointed at the ports of a running devsim, and the demo
// installation the whole-program tests run on against it.
// Header-only; include it only from tests that link devsim_core and devsim_testsupport.
#include "TestPaths.h"
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "DevsimProcess.h"
#include "FleetConfig.h"
#include "ScratchTree.h"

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

// A runnable tree in the scratch tree: the build's device plug-ins, languages, skins, sounds and User
// folder linked in beside its bin/ (its data folder is the test's own).
inline void LinkProgramFiles(const ScratchTree& tree)
{
    const QString dist = TestPaths::BinDir() + QStringLiteral("/..");
    QVERIFY(QFile::link(dist + QStringLiteral("/bin/SDK"), tree.Path(QStringLiteral("bin/SDK"))));
    for (const char* shared : {"Language", "ResourcesBlank", "ResourcesWhite", "sound", "User"})
        QVERIFY(
            QFile::link(dist + QLatin1Char('/') + QLatin1String(shared), tree.Path(QLatin1String(shared))));
}

// The demo installation against devsim's default fleet in a scratch tree: the build's device plug-ins,
// languages, skins, sounds and User folder linked in, devsim started with the fleet, the demo data.xml
// on devsim's ports, and Config.ini in English with the skin (1 dark, 2 light), the first start done, the
// first run's storage folders, no preview restored and no floating badge (a test sets its own keys
// after). Checks with QVERIFY: the
// caller tests QTest::currentTestFailed() after it.
inline void MakeDevsimDemoTree(const ScratchTree& tree, DevsimProcess& sim, int skin)
{
    const QString dist = TestPaths::BinDir() + QStringLiteral("/..");
    LinkProgramFiles(tree);
    QVERIFY2(sim.start(DevsimFleetText()), qPrintable(sim.error()));
    const QByteArray xml = DemoDataForSim(dist + QStringLiteral("/Organization/data.xml"), sim);
    QVERIFY(!xml.isEmpty());
    tree.Write(QStringLiteral("Organization/data.xml"), xml);
    QSettings config(tree.Path(QStringLiteral("Organization/Config.ini")), QSettings::IniFormat);
    config.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
    config.setValue(QStringLiteral("style/style"), skin);
    config.setValue(QStringLiteral("Basic/Init"), 1);
    config.setValue(QStringLiteral("Basic/RecoverPreview"), QStringLiteral("false"));
    config.setValue(QStringLiteral("Alarm/EventDialog"), QStringLiteral("false"));
    const QString data = tree.Path(QStringLiteral("Organization"));
    config.setValue(QStringLiteral("Storage/PicturePath"), data + QStringLiteral("/Picture"));
    config.setValue(QStringLiteral("Storage/HandleRecordPath"), data + QStringLiteral("/HandleRecord"));
    config.setValue(QStringLiteral("Storage/RemoteRecordPath"), data + QStringLiteral("/RemoteRecord"));
    config.setValue(QStringLiteral("Storage/BackupRecordPath"), data + QStringLiteral("/BackupRecordPath"));
}
