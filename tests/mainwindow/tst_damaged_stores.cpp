// The notice the start gives before the main window when the start-up load found data.xml or
// alarmlink.xml unreadable (each kept, changes not saved over it; alarms listed without their linked
// actions until a restart reads alarmlink.xml): a line per file, nothing when both were read.
#include <QtTest>

#include "AdminRights.h"
#include "CDataManager.h"
#include "LogicTestData.h"
#include "ProgramStart.h"
#include "ScratchTree.h"

class TstDamagedStores : public QObject {
    Q_OBJECT
private slots:
    void init() { HoldAllMenuRights(); }
    void cleanup() { CDataManager::DestroyInstance(); }

    void startTellsEachUnreadableFile_data()
    {
        QTest::addColumn<bool>("deviceListDamaged");
        QTest::addColumn<bool>("linkageDamaged");
        QTest::addColumn<QStringList>("told");
        const QString devices =
            "The device list cannot be read; it is kept, and device changes are not saved.";
        const QString linkage = "The alarm linkage (alarmlink.xml) cannot be read; it is kept, and alarm "
                                "linkage changes are not saved. Every device alarm is listed on the Event "
                                "page without its linked actions; mend the file and restart the program to "
                                "have the linkage again.";
        QTest::newRow("both read") << false << false << QStringList();
        QTest::newRow("alarmlink.xml damaged") << false << true << QStringList{linkage};
        QTest::newRow("data.xml damaged") << true << false << QStringList{devices};
        QTest::newRow("both damaged") << true << true << QStringList{devices, linkage};
    }
    void startTellsEachUnreadableFile()
    {
        QFETCH(bool, deviceListDamaged);
        QFETCH(bool, linkageDamaged);
        QFETCH(QStringList, told);
        ScratchTree tree;
        tree.MakeDir(QStringLiteral("Organization"));
        tree.Write(QStringLiteral("Organization/data.xml"),
                   deviceListDamaged ? QByteArray(kRootOnlyDataXml).left(60) : QByteArray(kRootOnlyDataXml));
        tree.Write(QStringLiteral("Organization/alarmlink.xml"),
                   linkageDamaged ? QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice \x01")
                                  : QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink/>\n"));
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        // No language is loaded: each text reads as its key.
        const QString text = DamagedStoreFilesText().remove(QStringLiteral("Main."));
        CDataManager::DestroyInstance(); // before its folder goes
        QCOMPARE(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')), told);
    }
};

QTEST_MAIN(TstDamagedStores)
#include "tst_damaged_stores.moc"
