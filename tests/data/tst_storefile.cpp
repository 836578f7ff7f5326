// The one loader of every XML store (XmlStoreFile): what a load reports, the size bound, the rule
// that a file found damaged is never written over until a load of it succeeds, and the rule every
// store follows: a load that fails leaves the store's records as they were.
#include <QtTest>
#include <functional>
#include <memory>
#include <tinyxml2.h>

#include "AdminRights.h"
#include "AlarmLinkStore.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlUserList.h"
#include "StoreTestUtil.h"
#include "XMLDeviceInfo.h"
#include "XMLDrivesInfo.h"
#include "XMLMonitorScheme.h"
#include "XmlStoreFile.h"

using namespace storetest;

namespace {

// One store seen through what the rule needs: load, save, and how many records it holds.
struct StoreUnderTest {
    const char* rootName; // null: no root element (data.xml)
    QByteArray good;      // a file with one record
    std::function<int(const QByteArray& path)> load;
    std::function<int(const QByteArray& path)> save;
    std::function<int()> records;
};

// Counts a get-first/get-next walk.
template <class First, class Next> int Walk(First first, Next next)
{
    int n = 0;
    for (bool more = first(); more; more = next())
        ++n;
    return n;
}

StoreUnderTest MakeStore(const QString& kind)
{
    if (kind == QLatin1String("alarmlink")) {
        auto s = std::make_shared<AlarmLinkStore>();
        return {"AlarmLink", R"(<AlarmLink><AlarmDevice DevID="1" Channel="0" ChannelType="0"/></AlarmLink>)",
                [s](const QByteArray& p) { return s->Load(p.constData()); },
                [s](const QByteArray& p) { return s->Save(p.constData()); },
                [s] {
                    return Walk([&] { return s->GetFirstEntry() != nullptr; },
                                [&] { return s->GetNextEntry() != nullptr; });
                }};
    }
    if (kind == QLatin1String("backup")) {
        auto s = std::make_shared<CXmlBackUpManager>();
        return {
            "BackupManager",
            R"(<BackupManager><ChannelS><Channel DevID="1" ChannelNo="0" channeltype="2" Name="c"/></ChannelS></BackupManager>)",
            [s](const QByteArray& p) { return s->Load(p.constData()); },
            [s](const QByteArray&) { return s->Save(); },
            [s] {
                return Walk([&] { return s->GetFirstChannel() != nullptr; },
                            [&] { return s->GetNextChannel() != nullptr; });
            }};
    }
    if (kind == QLatin1String("backupPeriod")) {
        auto s = std::make_shared<CXmlBackupPeriodTimeManager>();
        return {"BackupManager", R"(<BackupManager><Weeks><Week WeekNo="0"/></Weeks></BackupManager>)",
                [s](const QByteArray& p) { return s->Load(p.constData()); },
                [s](const QByteArray&) { return s->Save(); }, [s] { return int(s->Weeks().Size()); }};
    }
    if (kind == QLatin1String("userlist")) {
        auto s = std::make_shared<CXmlUserList>();
        return {"Userinfo", R"(<Userinfo><User UserID="1" UserName="a"/></Userinfo>)",
                [s](const QByteArray& p) { return s->Load(p.constData()); },
                [s](const QByteArray& p) { return s->Save(p.constData()); }, [s] { return int(s->Count()); }};
    }
    if (kind == QLatin1String("drives")) {
        auto s = std::make_shared<XMLDrivesInfo>();
        return {"DrivesInfo", R"(<DrivesInfo><Drive FilePath="/a"/></DrivesInfo>)",
                [s](const QByteArray& p) { return s->Load(p.constData()); },
                [s](const QByteArray& p) { return s->Save(p.constData()); },
                [s] {
                    QString path;
                    return Walk([&] { return s->GetFirstPath(path) == 0; },
                                [&] { return s->GetNextPath(path) == 0; });
                }};
    }
    if (kind == QLatin1String("monitorscheme")) {
        auto s = std::make_shared<XMLMonitorScheme>();
        return {"MonitorScheme",
                R"(<MonitorScheme><Plans idCreator="1"><Plan idPlan="1" name="a"/></Plans></MonitorScheme>)",
                [s](const QByteArray& p) { return s->Load(p.constData()); },
                [s](const QByteArray&) { return s->Save(); },
                [s] {
                    return Walk([&] { return s->GetFirstPlan() != nullptr; },
                                [&] { return s->GetNextPlan() != nullptr; });
                }};
    }
    auto s = std::make_shared<XMLDeviceInfo>();
    return {
        nullptr,
        R"(<DeviceInfo><Device ID="1" bIp="0" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="0"/></DeviceInfo>)",
        [s](const QByteArray& p) { return s->Load(QString::fromUtf8(p)); },
        [s](const QByteArray&) {
            s->RequestSave(); // marks the document changed, so Save writes it
            return s->Save();
        },
        [s] {
            DEVICE_INFO d;
            return Walk([&] { return s->GetFirstDevice(&d) == 0; },
                        [&] { return s->GetNextDevice(&d) == 0; });
        }};
}

const QStringList kStores{"alarmlink", "backup",        "backupPeriod", "userlist",
                          "drives",    "monitorscheme", "data.xml"};

} // namespace

class TstStoreFile : public QObject {
    Q_OBJECT
    TempStoreFile file{"store.xml"};
    const QString& path = file.path;

private slots:
    void init()
    {
        file.Remove();
        HoldAllMenuRights(); // the record plan's stores are saved as the Record Plan page's user saves them
    }

    void loadOutcomes_data()
    {
        QTest::addColumn<QByteArray>("text"); // null: no file
        QTest::addColumn<QByteArray>("rootName");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no file") << QByteArray() << QByteArray("R") << -102 << false;
        QTest::newRow("the root") << QByteArray("<R><A/></R>") << QByteArray("R") << 0 << false;
        QTest::newRow("the first top-level element of the name")
            << QByteArray("<X/><R/>") << QByteArray("R") << 0 << false;
        QTest::newRow("another root") << QByteArray("<X/>") << QByteArray("R") << -201 << true;
        QTest::newRow("truncated") << QByteArray("<R><A></R>") << QByteArray("R") << -102 << true;
        QTest::newRow("text after the root") << QByteArray("<R/>x") << QByteArray("R") << -102 << true;
        QTest::newRow("no element where a root is needed")
            << QByteArray("<?xml version=\"1.0\"?>") << QByteArray("R") << -102 << true;
        QTest::newRow("no root needed: an empty file") << QByteArray("") << QByteArray() << 0 << false;
        QTest::newRow("no root needed: several top-level elements")
            << QByteArray("<A/><B/>") << QByteArray() << 0 << false;
        QTest::newRow("no root needed: damaged") << QByteArray("<A>") << QByteArray() << -102 << true;
    }
    // A file that fails to load is kept: saves to it are refused, saves elsewhere are not. A later
    // load of it that succeeds lifts the refusal, and so does a load that finds it gone.
    void loadOutcomes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, rootName);
        QFETCH(int, result);
        QFETCH(bool, kept);
        if (!text.isNull())
            file.Write(text);
        const char* root = rootName.isEmpty() ? nullptr : rootName.constData();
        XmlStoreFile store;
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* found = nullptr;
        QCOMPARE(store.Load(path, root, &doc, &found), result);
        QCOMPARE(store.FoundNoFile(), text.isNull());
        QCOMPARE(store.IsKept(), kept);
        QCOMPARE(bool(found), result == 0 && root != nullptr);
        if (found)
            QCOMPARE(QByteArray(found->Name()), rootName);
        QCOMPARE(XmlStoreFile::Parse(text, root, &doc), text.isNull() ? (root ? -102 : 0) : result);

        tinyxml2::XMLDocument fresh;
        fresh.InsertEndChild(fresh.NewElement(root ? root : "A"));
        QCOMPARE(store.Save(path, fresh), kept ? -102 : 0);
        if (kept)
            QCOMPARE(ReadAll(path), text);
        QCOMPARE(store.Save(file.Sibling("other.xml"), fresh), 0);
        QCOMPARE(store.Load(file.Sibling("other.xml"), root, &doc), 0);
        QCOMPARE(store.IsKept(), kept); // another file's load does not lift the refusal

        file.Write(root ? "<" + rootName + "/>" : QByteArray("<A/>"));
        QCOMPARE(store.Load(path, root, &doc), 0);
        QVERIFY(!store.IsKept());
        QCOMPARE(store.Save(path, fresh), 0);

        file.Write("<");
        QCOMPARE(store.Load(path, root, &doc), -102);
        QVERIFY(store.IsKept());
        file.Remove();
        QCOMPARE(store.Load(path, root, &doc), -102);
        QVERIFY(store.FoundNoFile() && !store.IsKept());
        QCOMPARE(store.Save(path, fresh), 0);
        QCOMPARE(store.Load(QString(), root, &doc), -101);
    }

    // data.xml is read up to the bound and no further: a larger file is kept as it is, never written
    // over, and the refusal names its size. (A large file within the bound is read: tst_startupload.)
    void sizeBound()
    {
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<DeviceInfo/><!--");
        }
        // Sparse: the size is what is judged, before a byte is read.
        QVERIFY(QFile::resize(path, kMaxStoreFileBytes + 1));
        XMLDeviceInfo store;
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                QStringLiteral("is too large to be read: %1 bytes").arg(kMaxStoreFileBytes + 1)));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("data.xml: .* is too large to be read; "
                                                               "it will not be overwritten")));
        QCOMPARE(store.Load(path), -102);
        QVERIFY(store.IsFileKept());
        QVERIFY(store.IsFileTooLarge());
        DEVICE_INFO dev;
        dev.dwPort = 80;
        store.AddDevice(&dev);
        QCOMPARE(store.Save(), -102);
        QCOMPARE(QFileInfo(path).size(), kMaxStoreFileBytes + 1);

        // A damaged file within the bound is refused for its content, not its size.
        QVERIFY(QFile::resize(path, 100));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read or parsed")));
        QCOMPARE(store.Load(path), -102);
        QVERIFY(store.IsFileKept());
        QVERIFY(!store.IsFileTooLarge());
    }

    void failedLoadKeepsRecords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("failing"); // null: no file
        QTest::addColumn<int>("result");
        for (const QString& kind : kStores) {
            const QByteArray name = kind.toUtf8();
            QTest::newRow(name + ": no file") << kind << QByteArray() << -102;
            QTest::newRow(name + ": damaged") << kind << QByteArray("<A><B></A>") << -102;
            if (MakeStore(kind).rootName)
                QTest::newRow(name + ": no root") << kind << QByteArray("<Other/>") << -201;
        }
    }
    // Each store reads a file with one record, then fails to load another: the record stays. A
    // failure on an existing file keeps that file from being written over.
    void failedLoadKeepsRecords()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, failing);
        QFETCH(int, result);
        StoreUnderTest store = MakeStore(kind);
        const QByteArray goodPath = file.Sibling("good.xml").toUtf8();
        WriteAll(QString::fromUtf8(goodPath), store.good);
        QCOMPARE(store.load(goodPath), 0);
        QCOMPARE(store.records(), 1);

        if (!failing.isNull())
            file.Write(failing);
        QCOMPARE(store.load(file.path8), result);
        QCOMPARE(store.records(), 1);
        QCOMPARE(store.save(file.path8), failing.isNull() ? 0 : -102);
        if (!failing.isNull())
            QCOMPARE(ReadAll(path), failing);
    }
};

QTEST_GUILESS_MAIN(TstStoreFile)
#include "tst_storefile.moc"
