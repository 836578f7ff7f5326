// Every store the pages write, on a full disk: the save fails with the system's reason, the file on
// disk stays whole as it was, the change stays in memory (kept, and read by the next load) and reaches
// the file once there is room again. The disk is filled either by the program's own file writer's
// fault hook (deterministic, everywhere) or for real: a small tmpfs the test mounts where the machine
// allows it (skipped where mounting is refused).
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <memory>
#include <tinyxml2.h>

#include "AdminRights.h"
#include "AlarmLinkStore.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "SafeFile.h"
#include "SmallVolume.h"
#include "StoreErrors.h"
#include "StoreTestUtil.h"
#include "UnwrittenFiles.h"
#include "XMLDeviceInfo.h"
#include "XMLMonitorScheme.h"
#include "XmlStoreFile.h"

namespace {

// A bound for what a thread or the event loop does soon: generous, as a loaded machine is slow.
constexpr int kWaitMs = 30000;

const QString kNoSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

// One store: its file's name, a first save that must succeed, and a change carrying the marker that
// is saved while the disk is full (the result of that save).
struct StoreCase {
    const char* file;
    std::function<int(const QString& path)> first;
    std::function<int(const QString& path, const char* marker)> change;
};

QList<StoreCase> Stores()
{
    // Each lambda keeps its store alive in a shared pointer, as a page's store outlives its save.
    auto alarm = std::make_shared<AlarmLinkStore>();
    auto channels = std::make_shared<CXmlBackUpManager>();
    auto periods = std::make_shared<CXmlBackupPeriodTimeManager>();
    auto tours = std::make_shared<XMLMonitorScheme>();
    return {
        {"alarmlink.xml", [alarm](const QString& p) { return alarm->Save(p.toUtf8().constData()); },
         [alarm](const QString& p, const char* marker) {
             alarm->AddEntry(QByteArray(marker).toInt(), 1, 0)->AddItem(1); // the device id carries it
             return alarm->Save(p.toUtf8().constData());
         }},
        {"backup.xml",
         [channels](const QString& p) {
             channels->Load(p.toUtf8().constData()); // no file yet: remembers the path
             return channels->Save();
         },
         [channels](const QString&, const char* marker) {
             channels->AddChannel(7, 1, marker, 0);
             return channels->Save();
         }},
        {"backupPeriod.xml",
         [periods](const QString& p) {
             periods->Load(p.toUtf8().constData());
             return periods->Save();
         },
         [periods](const QString&, const char* marker) {
             periods->AddWeek(2)->AddPeriod(1, 1, QByteArray(marker).toInt(), 86000, 4);
             return periods->Save();
         }},
        {"MonitorScheme.xml",
         [tours](const QString& p) {
             tours->Load(p.toUtf8().constData());
             return tours->Save();
         },
         [tours](const QString&, const char* marker) {
             tours->AddPlan(marker);
             return tours->Save();
         }},
        {"Config.ini",
         [](const QString& p) {
             return SafeWriteIni(
                        p, [](QSettings& s) { s.setValue("Basic/Init", "1"); }, nullptr, WriteFailure::Keep)
                        ? 0
                        : -102;
         },
         [](const QString& p, const char* marker) {
             return SafeWriteIni(
                        p, [&](QSettings& s) { s.setValue("Storage/PicturePath", marker); }, nullptr,
                        WriteFailure::Keep)
                        ? 0
                        : -102;
         }},
    };
}

// Where the disk fills: the fault hook on the data folder, or a real tmpfs.
class FullDisk {
public:
    explicit FullDisk(bool real)
    {
        if (!real) {
            m_dir = std::make_unique<QTemporaryDir>();
            m_folder = m_dir->path();
            return;
        }
        m_volume = SmallVolume::MakeTmpfs(512, &m_why);
        if (m_volume)
            m_folder = m_volume->Path();
    }
    ~FullDisk() { SetWriteFaultForTests({}); }
    bool Usable() const { return !m_folder.isEmpty(); }
    QString Why() const { return m_why; }
    QString Folder() const { return m_folder; }
    QString Path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool Fill()
    {
        if (m_volume)
            return m_volume->Fill();
        const QString folder = m_folder + QLatin1Char('/');
        SetWriteFaultForTests([folder](const QString& path) { return path.startsWith(folder) ? ENOSPC : 0; });
        return true;
    }
    void Free()
    {
        if (m_volume)
            m_volume->Free();
        else
            SetWriteFaultForTests({});
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SmallVolume> m_volume;
    QString m_folder;
    QString m_why;
};

// The store's next load: what XmlStoreFile reads (the kept content while the file waits).
QByteArray LoadedText(const QString& path)
{
    tinyxml2::XMLDocument doc;
    XmlStoreFile file;
    if (file.Load(path, nullptr, &doc) != kStoreOk)
        return QByteArray();
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return QByteArray(printer.CStr());
}

} // namespace

class TstStoreFullDisk : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        UnwrittenFiles::Instance()->Clear();
        HoldAllMenuRights(); // the stores are saved as the users of their pages save them
    }
    void cleanup()
    {
        SetWriteFaultForTests({});
        UnwrittenFiles::Instance()->Clear();
    }

    void storesKeepTheirChange_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("real");
        const QList<StoreCase> stores = Stores();
        for (int i = 0; i < stores.size(); ++i) {
            QTest::addRow("%s, fault hook", stores[i].file) << i << false;
            QTest::addRow("%s, full tmpfs", stores[i].file) << i << true;
        }
    }
    void storesKeepTheirChange()
    {
        QFETCH(int, store);
        QFETCH(bool, real);
        FullDisk disk(real);
        if (!disk.Usable())
            QSKIP(qPrintable("no tmpfs here: " + disk.Why()));
        const StoreCase c = Stores().value(store);
        const QString path = disk.Path(c.file);
        QCOMPARE(c.first(path), 0);
        const QByteArray before = storetest::ReadAll(path);
        QVERIFY(!before.isEmpty());
        QSignalSpy told(UnwrittenFiles::Instance(), &UnwrittenFiles::sig_FileNotWritten);
        QSignalSpy written(UnwrittenFiles::Instance(), &UnwrittenFiles::sig_FileWritten);

        QVERIFY(disk.Fill());
        const char* marker = "42424"; // a number, so that the record plan's period can carry it
        QCOMPARE(c.change(path, marker), kStoreFileError);
        // The file is whole as it was; the reason is the system's; the change is kept and loads see it.
        QCOMPARE(storetest::ReadAll(path), before);
        QCOMPARE(UnwrittenFiles::Instance()->Reason(path), kNoSpace);
        QByteArray kept;
        QVERIFY(UnwrittenFiles::Instance()->Content(path, &kept));
        QVERIFY(kept.contains(marker));
        if (QByteArray(c.file).endsWith(".xml")) {
            QCOMPARE(LastStoreError(), kNoSpace);
            QVERIFY(LoadedText(path).contains(marker));
        }
        QVERIFY(QTest::qWaitFor([&] { return told.count() == 1; }, kWaitMs));
        QCOMPARE(told.first().value(1).toString(), kNoSpace);

        // A later try on a full disk changes nothing; with room again the change is written.
        QCOMPARE(UnwrittenFiles::Instance()->RetryNow(), 1);
        QCOMPARE(storetest::ReadAll(path), before);
        disk.Free();
        QCOMPARE(UnwrittenFiles::Instance()->RetryNow(), 0);
        QVERIFY(storetest::ReadAll(path).contains(marker));
        QVERIFY(!UnwrittenFiles::Instance()->IsUnwritten(path));
        QVERIFY(QTest::qWaitFor([&] { return written.count() == 1; }, kWaitMs));
        QCOMPARE(told.count(), 1); // once for the spell, not for every try
    }

    // A settings change kept for a full disk is the base of the file's next edit, also of one that
    // keeps nothing itself: that edit writes both, and nothing older is written over it later.
    void laterEditOfAKeptSettingsFileKeepsTheEarlierChange()
    {
        FullDisk disk(false);
        const QString path = disk.Path("Config.ini");
        auto set = [&](const char* key, const char* value, WriteFailure onFailure) {
            return SafeWriteIni(
                path, [&](QSettings& s) { s.setValue(QLatin1String(key), QLatin1String(value)); }, nullptr,
                onFailure);
        };
        QVERIFY(set("Basic/Init", "1", WriteFailure::Keep));
        disk.Fill();
        QVERIFY(!set("Storage/PicturePath", "/kept", WriteFailure::Keep));
        disk.Free();
        QVERIFY(set("Login/User", "later", WriteFailure::Report));
        QVERIFY(!UnwrittenFiles::Instance()->IsUnwritten(path));
        QCOMPARE(UnwrittenFiles::Instance()->RetryNow(), 0);
        const QSettings written(path, QSettings::IniFormat);
        QCOMPARE(written.value("Storage/PicturePath").toString(), QStringLiteral("/kept"));
        QCOMPARE(written.value("Login/User").toString(), QStringLiteral("later"));
        QCOMPARE(written.value("Basic/Init").toString(), QStringLiteral("1"));
    }

    // data.xml is written by its saver thread: a device added on a full disk is written when there is
    // room again, and one still unwritten when the store stops (the program's exit) is kept, not lost.
    void deviceAddedOnAFullDiskIsNotLost_data()
    {
        QTest::addColumn<bool>("real");
        QTest::newRow("fault hook") << false;
        QTest::newRow("full tmpfs") << true;
    }
    void deviceAddedOnAFullDiskIsNotLost()
    {
        QFETCH(bool, real);
        FullDisk disk(real);
        if (!disk.Usable())
            QSKIP(qPrintable("no tmpfs here: " + disk.Why()));
        const QString path = disk.Path("data.xml");
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(disk.Folder()), XMLDeviceInfo::kOk);
        const QByteArray before = storetest::ReadAll(path);
        QVERIFY(disk.Fill());
        {
            XMLDeviceInfo store;
            QCOMPARE(store.Load(path), XMLDeviceInfo::kOk);
            store.StartSaver();
            DEVICE_INFO device;
            qstrncpy(device.szDevName, "Added on a full disk", sizeof device.szDevName);
            QVERIFY(store.AddDevice(&device) > 0);
            store.RequestSave();
            // The saver's write fails within a check or two, and says why.
            QVERIFY(QTest::qWaitFor([&] { return UnwrittenFiles::Instance()->IsUnwritten(path); }, kWaitMs));
            QCOMPARE(UnwrittenFiles::Instance()->Reason(path), kNoSpace);
            // The exit: the last write fails too; the print stays kept.
            QCOMPARE(store.Stop(), XMLDeviceInfo::kFileError);
        }
        QCOMPARE(storetest::ReadAll(path), before);
        QVERIFY(LoadedText(path).contains("Added on a full disk"));
        disk.Free();
        QCOMPARE(UnwrittenFiles::Instance()->RetryNow(), 0);
        XMLDeviceInfo reread;
        QCOMPARE(reread.Load(path), XMLDeviceInfo::kOk);
        DEVICE_INFO device;
        QCOMPARE(reread.GetFirstDevice(&device), 0);
        QCOMPARE(QByteArray(device.szDevName), QByteArray("Added on a full disk"));
    }

    // While the program runs, the saver writes the device list by itself once there is room again.
    void saverWritesOnceThereIsRoom()
    {
        FullDisk disk(false);
        const QString path = disk.Path("data.xml");
        QCOMPARE(XMLDeviceInfo::CreateDefaultXml(disk.Folder()), XMLDeviceInfo::kOk);
        XMLDeviceInfo store;
        QCOMPARE(store.Load(path), XMLDeviceInfo::kOk);
        store.StartSaver();
        disk.Fill();
        DEVICE_INFO device;
        qstrncpy(device.szDevName, "Renamed", sizeof device.szDevName);
        const int id = store.AddDevice(&device);
        store.RequestSave();
        QVERIFY(QTest::qWaitFor([&] { return UnwrittenFiles::Instance()->IsUnwritten(path); }, kWaitMs));
        disk.Free();
        // The saver's next check writes it, and the file stops being kept.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return storetest::ReadAll(path).contains("Renamed") &&
                       !UnwrittenFiles::Instance()->IsUnwritten(path);
            },
            kWaitMs));
        QVERIFY(id > 0);
        QCOMPARE(store.Stop(), XMLDeviceInfo::kOk);
    }
};

QTEST_GUILESS_MAIN(TstStoreFullDisk)
#include "tst_store_fulldisk.moc"
