// Helper process of tst_store_kills: saves one store of the data folder over and over, each save with
// a new number in it, until it is killed. Prints "ready" once the first save is on disk.
//   store_saver_child <store file name> <data folder>
#include <QCoreApplication>
#include <QSettings>
#include <cstdio>
#include <cstring>

#include "AlarmLinkStore.h"
#include "CAppContext.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "SafeFile.h"
#include "UserRights.h"
#include "XMLDeviceInfo.h"
#include "XMLMonitorScheme.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    // Saves as the stores' pages' users save, holding every right.
    CAppContext::GetInstance()->nUserRight = MenuRights::kAll;
    const QByteArray store = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::fromLatin1(store);
    const QByteArray path8 = path.toUtf8();
    AlarmLinkStore alarm;
    CXmlBackUpManager channels;
    CXmlBackupPeriodTimeManager periods;
    XMLMonitorScheme tours;
    XMLDeviceInfo devices;
    channels.Load(path8.constData());
    periods.Load(path8.constData());
    tours.Load(path8.constData());
    devices.Load(path);
    for (int n = 1;; ++n) {
        // A bigger file each time, so that a kill can meet any part of a write.
        int result = -1;
        if (store == "alarmlink.xml") {
            alarm.AddEntry(n, 1, 0)->AddItem(1);
            result = alarm.Save(path8.constData());
        } else if (store == "backup.xml") {
            channels.AddChannel(n, 1, "channel", 0);
            result = channels.Save();
        } else if (store == "backupPeriod.xml") {
            periods.AddWeek(n % 7)->AddPeriod(n, 1, n % 86000, 86000, 4);
            result = periods.Save();
        } else if (store == "MonitorScheme.xml") {
            tours.AddPlan(QByteArray::number(n).constData());
            result = tours.Save();
        } else if (store == "data.xml") {
            DEVICE_INFO device;
            std::snprintf(device.szDevName, sizeof device.szDevName, "device %d", n);
            devices.AddDevice(&device);
            result = devices.Save();
        } else if (store == "Config.ini") {
            result = SafeWriteIni(
                         path,
                         [n](QSettings& s) {
                             s.setValue(QStringLiteral("Storage/MiniLimitSpace"), n);
                             s.setValue(QStringLiteral("Notes/n%1").arg(n), QString(64, QLatin1Char('x')));
                         },
                         nullptr, WriteFailure::Keep)
                         ? 0
                         : -102;
        } else {
            return 2;
        }
        if (result != 0)
            return 1;
        if (n == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
