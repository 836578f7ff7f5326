// The tour executor stepped second by second on a fake clock, against a fake handler that keeps what
// each live window shows and every call it got.
#include <QSignalSpy>
#include <QtTest>
#include <map>
#include <vector>

#include "CProcessMonitorProject.h"
#include "IMonitorProjectHandler.h"
#include "TourClock.h"
#include "XMLMonitorScheme.h"

namespace {

class FakeClock : public ITourClock {
public:
    uint32_t NowUtcSeconds() override { return now; }
    int LocalMinuteOfDay() override { return minute; }
    uint32_t now = 1700000000;
    int minute = 0;
};

// The live windows as the handler sees them: what each shows ("dev:ch", "0:0" closed) and whether the
// operator uses it. Every call is logged as a short text.
class FakeHandler : public IMonitorProjectHandler {
public:
    FakeHandler() { shown.assign(75, QStringLiteral("0:0")); }
    bool IsWndBusy(int window) override { return busy.count(window) > 0; }
    int ClearWnds(int count) override
    {
        log << QStringLiteral("clear %1").arg(count);
        for (int w = 0; w < count; ++w)
            if (!busy.count(w))
                shown[size_t(w)] = QStringLiteral("0:0");
        return 0;
    }
    QString GetWndChannel(int window) override { return shown[size_t(window)]; }
    int OpenChannel(const XMLChannel* channel, int window) override
    {
        const QString text = QStringLiteral("%1:%2").arg(channel->nDevID).arg(channel->nChannelNo);
        log << QStringLiteral("open %1 %2").arg(window).arg(text);
        shown[size_t(window)] = text;
        return 0;
    }
    int Reserved(int, int, int, int) override { return 0; }
    int CloseWndUnless(int device, int channel, int window) override
    {
        log << QStringLiteral("close %1 %2:%3").arg(window).arg(device).arg(channel);
        shown[size_t(window)] = QStringLiteral("0:0");
        return 0;
    }
    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    std::vector<QString> shown;
    std::map<int, bool> busy;
    QStringList log;
};

// A task of `windows` windows with the given channels per window (device id, channel, stay).
struct Ch {
    int dev, no, stay;
};
XMLTask* AddTask(XMLPlan* plan, const char* name, int dwell, int windows,
                 const std::vector<std::vector<Ch>>& channels)
{
    auto* task = new XMLTask(-1, name, windows, dwell);
    for (size_t w = 0; w < channels.size(); ++w)
        for (const Ch& c : channels[w])
            task->GetWindow(int(w))->AddChannel(c.dev, c.no, 2, c.stay, 0);
    if (plan->AddTask(task) != 0) {
        delete task;
        return nullptr;
    }
    return task;
}

struct Rig {
    XMLMonitorScheme store;
    FakeHandler handler;
    FakeClock clock;
    CProcessMonitorProject executor{&handler, &store, &clock};
    XMLPlan* plan = store.AddPlan("Round");

    // Steps once a second until `seconds` have passed since the start; the log of each step is kept
    // by the second it happened in (only seconds with calls).
    std::map<uint32_t, QStringList> Run(uint32_t seconds)
    {
        std::map<uint32_t, QStringList> out;
        const uint32_t start = clock.now;
        for (uint32_t t = 0; t <= seconds; ++t) {
            clock.now = start + t;
            executor.Step();
            const QStringList calls = handler.Take();
            if (!calls.isEmpty())
                out[t] = calls;
        }
        return out;
    }
};

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace

class TestTourExecutor : public QObject {
    Q_OBJECT
private slots:
    // Two tasks of 1 and 4 windows: each start closes the old task's channels, clears its own windows,
    // sets the split and opens every window's first channel in the same second; after the last task
    // the first comes again.
    void tasksFollowEachOtherByDwell()
    {
        Rig rig;
        AddTask(rig.plan, "one", 5, 1, {{{7, 0, 100}}});
        AddTask(rig.plan, "four", 3, 4, {{{7, 1, 100}}, {}, {{8, 0, 100}}});
        rig.executor.SetPlan(rig.plan, true);
        const auto log = rig.Run(9);
        const std::map<uint32_t, QStringList> expected = {
            {0, L({"clear 1", "open 0 7:0"})},
            {5, L({"close 0 7:0", "clear 4", "open 0 7:1", "open 2 8:0"})},
            {8, L({"close 0 7:1", "close 2 8:0", "clear 1", "open 0 7:0"})},
        };
        QCOMPARE(log, expected);
    }

    // One window with channels of 5, 10 and 15 s: each shows for its own stay, in order, wrapping.
    void windowRotatesByStayTimes()
    {
        Rig rig;
        AddTask(rig.plan, "abc", 1000, 1, {{{1, 0, 5}, {1, 1, 10}, {1, 2, 15}}});
        rig.executor.SetPlan(rig.plan, true);
        const auto log = rig.Run(35);
        const std::map<uint32_t, QStringList> expected = {
            {0, L({"clear 1", "open 0 1:0"})}, {5, L({"open 0 1:1"})},  {15, L({"open 0 1:2"})},
            {30, L({"open 0 1:0"})},           {35, L({"open 0 1:1"})},
        };
        QCOMPARE(log, expected);
    }

    // A one-channel window is opened once and then only confirmed; closed by the operator it stays
    // closed until the next task start. A window the operator uses is skipped, also when the task's
    // channels are closed, and the next start's clearing hands it back.
    void oneChannelAndBusyWindows()
    {
        Rig rig;
        AddTask(rig.plan, "solo", 20, 2, {{{3, 0, 4}}, {{4, 0, 4}, {4, 1, 4}}});
        rig.executor.SetPlan(rig.plan, true);
        auto log = rig.Run(3);
        QCOMPARE(log[0], L({"clear 2", "open 0 3:0", "open 1 4:0"}));
        rig.handler.shown[0] = QStringLiteral("0:0"); // the operator closed window 0
        rig.handler.busy[1] = true;                   // and dropped a channel of his own on window 1
        rig.handler.shown[1] = QStringLiteral("9:9");
        rig.clock.now += 1;
        log = rig.Run(15);
        QVERIFY(log.empty());
        rig.handler.busy.clear();
        rig.clock.now += 1; // 20 s after the start
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(),
                 L({"close 0 3:0", "close 1 4:0", "close 1 4:1", "clear 2", "open 0 3:0", "open 1 4:0"}));
    }

    void busyWindowSkippedWhenTaskEnds()
    {
        Rig rig;
        AddTask(rig.plan, "a", 5, 2, {{{3, 0, 100}}, {{4, 0, 100}}});
        rig.executor.SetPlan(rig.plan, true);
        rig.Run(1);
        rig.handler.busy[1] = true;
        rig.clock.now += 4;
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), L({"close 0 3:0", "clear 2", "open 0 3:0"}));
    }

    // The tour keeps its own place in the plan: a save or a listing of the tasks (which walk the
    // plan's cursor to its end) does not send it back to the first task.
    void ownPositionSurvivesCursorWalks()
    {
        Rig rig;
        for (const char* name : {"t1", "t2", "t3"})
            AddTask(rig.plan, name, 2, 1, {{{1, name[1] - '0', 100}}});
        rig.executor.SetPlan(rig.plan, true);
        QStringList order;
        for (int t = 0; t <= 8; ++t) {
            rig.executor.Step();
            for (XMLTask* task = rig.plan->GetFirstTask(); task; task = rig.plan->GetNextTask()) {
            }
            if (t % 2 == 0)
                order << QString::fromStdString(rig.executor.RunningTask()->strName);
            rig.clock.now += 1;
        }
        QCOMPARE(order, L({"t1", "t2", "t3", "t1", "t2"}));
    }

    // Edits of the plan while a task is shown: the running copy goes on unchanged, an edit takes effect
    // at the task's next start; with every task deleted the tour closes its windows at the end of the
    // dwell and waits, and a task added later starts.
    void editsDuringATour()
    {
        Rig rig;
        XMLTask* task = AddTask(rig.plan, "t", 4, 1, {{{1, 0, 100}}});
        rig.executor.SetPlan(rig.plan, true);
        rig.Run(0);
        rig.handler.Take();
        task->GetWindow(0)->ClearChannels();
        task->GetWindow(0)->AddChannel(2, 5, 2, 100, 0);
        rig.clock.now += 1;
        QVERIFY(rig.Run(2).empty());
        rig.clock.now += 1;
        rig.executor.Step(); // 4 s: the task starts again with the edit
        QCOMPARE(rig.handler.Take(), L({"close 0 1:0", "clear 1", "open 0 2:5"}));

        rig.plan->RemoveTask(task->GetId());
        rig.clock.now += 4;
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), L({"close 0 2:5"}));
        QVERIFY(!rig.executor.RunningTask());
        rig.clock.now += 10;
        QVERIFY(rig.Run(3).empty());
        AddTask(rig.plan, "back", 4, 1, {{{6, 1, 100}}});
        rig.clock.now += 1;
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), L({"clear 1", "open 0 6:1"}));

        // A plan deleted under the tour: no succession, the shown task stays until stopped.
        rig.store.RemovePlan(rig.plan->GetId());
        rig.plan = nullptr;
        rig.clock.now += 100;
        rig.executor.Step();
        QVERIFY(rig.handler.Take().isEmpty());
        QVERIFY(rig.executor.RunningTask());
    }

    // Stored times out of range (a damaged file): a negative stay counts as 0 (the next channel at
    // every step), a huge one as a day, not as decades; so does a huge dwell, whose end restarts the
    // task in the same step.
    void timesAreBounded_data()
    {
        QTest::addColumn<int>("stay");
        QTest::addColumn<uint32_t>("switchAfter");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("negative") << -5 << 1u << L({"open 0 1:1"});
        QTest::newRow("zero") << 0 << 1u << L({"open 0 1:1"});
        QTest::newRow("huge") << 2147483647 << CProcessMonitorProject::kMaxSeconds
                              << L({"close 0 1:0", "close 0 1:1", "clear 1", "open 0 1:0"});
    }
    void timesAreBounded()
    {
        QFETCH(int, stay);
        QFETCH(uint32_t, switchAfter);
        QFETCH(QStringList, calls);
        Rig rig;
        AddTask(rig.plan, "t", 2147483647, 1, {{{1, 0, stay}, {1, 1, stay}}});
        rig.executor.SetPlan(rig.plan, true);
        rig.executor.Step();
        rig.handler.Take();
        const uint32_t start = rig.clock.now;
        if (switchAfter > 1) {
            rig.clock.now = start + switchAfter - 1;
            rig.executor.Step();
            QCOMPARE(rig.handler.Take(), QStringList());
        }
        rig.clock.now = start + switchAfter;
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), calls);
    }

    // A negative dwell starts the task again at every step.
    void negativeDwellRestartsEachStep()
    {
        Rig rig;
        AddTask(rig.plan, "d", -1, 1, {{{1, 0, 100}}});
        rig.executor.SetPlan(rig.plan, true);
        QCOMPARE(rig.Run(2).size(), size_t(3));
    }

    // Time-of-day mode: the item that began last (counting back over midnight) chooses the plan; on
    // equal begin times the earlier item; a change of item starts the new plan's first task at once.
    void timeOfDayChoosesThePlan_data()
    {
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("task");
        QTest::newRow("07:59") << 479 << "night";
        QTest::newRow("08:00") << 480 << "day";
        QTest::newRow("19:59") << 1199 << "day";
        QTest::newRow("20:00") << 1200 << "night";
        QTest::newRow("00:00") << 0 << "night";
    }
    void timeOfDayChoosesThePlan()
    {
        QFETCH(int, minute);
        QFETCH(QString, task);
        Rig rig;
        XMLPlan* day = rig.store.AddPlan("day");
        XMLPlan* night = rig.store.AddPlan("night");
        XMLPlan* twin = rig.store.AddPlan("twin");
        AddTask(day, "day", 60, 1, {{{1, 0, 100}}});
        AddTask(night, "night", 60, 1, {{{2, 0, 100}}});
        AddTask(twin, "twin", 60, 1, {{{3, 0, 100}}});
        XMLProject* project = rig.store.AddProject("clock");
        project->AddItemTask(day->GetId(), 480, 1199);
        project->AddItemTask(night->GetId(), 1200, 479);
        project->AddItemTask(twin->GetId(), 1200, 479); // same begin, later in the list: never chosen
        rig.clock.minute = minute;
        rig.executor.SetProject(project);
        rig.executor.Step();
        QVERIFY(rig.executor.RunningTask());
        QCOMPARE(QString::fromStdString(rig.executor.RunningTask()->strName), task);
    }

    void timeOfDaySwitchesPlans()
    {
        Rig rig;
        XMLPlan* day = rig.store.AddPlan("day");
        XMLPlan* night = rig.store.AddPlan("night");
        AddTask(day, "day", 600, 1, {{{1, 0, 100}}});
        AddTask(night, "night", 600, 1, {{{2, 0, 100}}});
        XMLProject* project = rig.store.AddProject("clock");
        project->AddItemTask(day->GetId(), 480, 1199);
        project->AddItemTask(night->GetId(), 1200, 479);
        rig.clock.minute = 1199;
        rig.executor.SetProject(project);
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), L({"clear 1", "open 0 1:0"}));
        rig.clock.now += 1;
        rig.executor.Step();
        QVERIFY(rig.handler.Take().isEmpty());
        rig.clock.minute = 1200;
        rig.clock.now += 1;
        rig.executor.Step();
        QCOMPARE(rig.handler.Take(), L({"close 0 1:0", "clear 1", "open 0 2:0"}));
    }

    // Start steps from the event loop at once and then every second; Stop mid-task ends the steps,
    // closes the task's channels and drops it; a paused executor does nothing.
    void startStopAndPause()
    {
        XMLMonitorScheme store;
        FakeHandler handler;
        CProcessMonitorProject executor(&handler, &store);
        XMLPlan* plan = store.AddPlan("p");
        AddTask(plan, "t", 600, 2, {{{1, 0, 100}}, {{1, 1, 100}, {1, 2, 100}}});
        executor.SetPlan(plan, true);
        QVERIFY(executor.Start());
        QVERIFY(executor.IsRunning());
        QVERIFY(QTest::qWaitFor([&] { return handler.log.size() >= 3; }, 5000));
        QCOMPARE(handler.Take(), L({"clear 2", "open 0 1:0", "open 1 1:1"}));
        QVERIFY(executor.Stop());
        QVERIFY(!executor.IsRunning());
        QCOMPARE(handler.Take(), L({"close 0 1:0", "close 1 1:1", "close 1 1:2"}));
        QVERIFY(!executor.RunningTask());

        executor.SetPlan(plan, true);
        executor.SetPaused(true, false);
        executor.Step();
        QVERIFY(handler.log.isEmpty());
        executor.SetPaused(false, false); // starts stepping
        QVERIFY(executor.IsRunning());
        QVERIFY(QTest::qWaitFor([&] { return !handler.log.isEmpty(); }, 5000));
        executor.Stop();
    }
};

QTEST_GUILESS_MAIN(TestTourExecutor)
#include "tst_tour_executor.moc"
