// The page registry: one page per type (four live views), created on the GUI thread on first request,
// a placeholder for a page this build lacks.
#include <QLabel>
#include <QTest>
#include <QThread>

#include "CGuiCenter.h"

class TstGuiCenter : public QObject {
    Q_OBJECT

private slots:
    // The constructor makes the event page at once and no other page: PeekPage only looks, so it
    // finds the event page but not the playback page.
    void eventPageExistsFromTheStart()
    {
        CGuiCenter registry;
        QVERIFY(registry.PeekPage(CGuiCenter::kEvent));
        QVERIFY(!registry.PeekPage(CGuiCenter::kPlayback));
    }

    void firstRequestCreatesTheSecondReturnsTheSame()
    {
        CGuiCenter registry;
        // The first call builds the playback page and the second returns that same pointer instead
        // of building another.
        QWidget* page = registry.GetPlayBackWidget();
        QVERIFY(page);
        QCOMPARE(registry.GetPlayBackWidget(), page);
        // The page has no parent, so no Qt parent frees it, and the test deletes it itself.
        QVERIFY(page->parent() == nullptr);
        delete page;
    }

    void liveViewIndexCreatesOnlyThatPage()
    {
        CGuiCenter registry;
        // Index 2 of the four live views (0 to 3) is built alone. Indexes 0, 1 and 3 stay empty
        // until asked for, and asking for index 0 then builds a separate page.
        QWidget* page = registry.GetLiveViewWidget(2);
        QVERIFY(page);
        for (int i : {0, 1, 3})
            QVERIFY(!registry.PeekPage(CGuiCenter::kLiveView, i));
        QVERIFY(registry.GetLiveViewWidget(0) != page);
        delete page;
    }

    // These rows lie outside the registry's range: types 0, 3, 16 and -1, and the live indexes 4
    // and -1 on either side of the views 0 to 3.
    void outOfRangeTypesAndIndexesGetNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("index");
        QTest::newRow("type 3") << 3 << 0;
        QTest::newRow("type 0") << 0 << 0;
        QTest::newRow("type 16") << 16 << 0;
        QTest::newRow("negative type") << -1 << 0;
        QTest::newRow("live index 4") << int(CGuiCenter::kLiveView) << 4;
        QTest::newRow("live index -1") << int(CGuiCenter::kLiveView) << -1;
    }
    void outOfRangeTypesAndIndexesGetNothing()
    {
        QFETCH(int, type);
        QFETCH(int, index);
        int made = 0;
        // The factory counts its calls, so the test can tell whether the registry tried to build a
        // page for a row it should refuse.
        CGuiCenter registry([&made](int, int) {
            ++made;
            return new QWidget;
        });
        // The constructor has already called the factory once for the event page, so the count is
        // reset before the out-of-range request.
        made = 0;
        QVERIFY(!registry.GetPage(type, index));
        QCOMPARE(made, 0);
        // The event page that the constructor built through this factory is deleted here, like the
        // other pages the tests get.
        delete registry.PeekPage(CGuiCenter::kEvent);
    }

    void anotherThreadOnlyQueuesTheCreation()
    {
        CGuiCenter registry;
        // The sentinel 1 shows that the worker's call returned and wrote its result. Off the GUI
        // thread the call gives null and only queues the creation. The GUI loop carries that out
        // later, while QTRY_VERIFY waits.
        QWidget* fromWorker = reinterpret_cast<QWidget*>(1);
        QThread* worker = QThread::create([&] { fromWorker = registry.GetDeviceCfgWidget(); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(!fromWorker);
        QTRY_VERIFY(registry.PeekPage(CGuiCenter::kDeviceCfg));
        delete registry.PeekPage(CGuiCenter::kDeviceCfg);
    }

    // A type without a page of its own in a build gets the placeholder; the registry is given a
    // build of placeholders only, whatever pages this build has.
    void placeholderNamesItsPage()
    {
        // Every type is built as a placeholder, so the record plan page has one whatever pages
        // this build includes.
        CGuiCenter registry([](int type, int) { return CGuiCenter::MakePlaceholder(type); });
        QWidget* page = registry.GetRecordPlanWidget();
        auto* text = page->findChild<QLabel*>(QStringLiteral("labPlaceholder"));
        QVERIFY(text);
        QVERIFY2(text->text().contains(CGuiCenter::PageName(CGuiCenter::kRecordPlan)),
                 qPrintable(text->text()));
        QVERIFY(!CGuiCenter::PageName(CGuiCenter::kRecordPlan).isEmpty());
        delete page;
    }
};

QTEST_MAIN(TstGuiCenter)
#include "tst_guicenter.moc"
