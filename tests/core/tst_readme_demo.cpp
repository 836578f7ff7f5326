// The README's paragraph on the demo devices against devsim's default fleet: every device's port and
// network address, and the devices' own login beside the client's, so that a newcomer who follows it
// logs in to the client and to the devices.
#include <QFile>
#include <QtTest>

#include "FleetConfig.h"
#include "TestPaths.h"

class TstReadmeDemo : public QObject {
    Q_OBJECT
private slots:
    void demoDevicesParagraph()
    {
        QFile file(TestPaths::SourceDir() + QStringLiteral("/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const int at = text.indexOf(QStringLiteral("The demo devices are"));
        QVERIFY(at >= 0);
        const QString paragraph = text.mid(at, text.indexOf(QStringLiteral("\n\n"), at) - at).simplified();
        for (const DeviceSpec& device : FleetConfig::defaultFleet().devices) {
            QVERIFY2(paragraph.contains(QString::number(device.port)), qPrintable(device.name));
            QVERIFY2(paragraph.contains(device.address), qPrintable(device.name));
            const QString login = QStringLiteral("`%1` / `%2`").arg(device.user, device.password);
            QVERIFY2(paragraph.contains(QStringLiteral("devices' own login")) && paragraph.contains(login),
                     qPrintable(device.name + QStringLiteral(": ") + login));
        }
        QVERIFY(paragraph.contains(QStringLiteral("client's login")));
    }
};

QTEST_MAIN(TstReadmeDemo)
#include "tst_readme_demo.moc"
