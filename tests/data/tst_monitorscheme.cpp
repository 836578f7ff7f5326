// MonitorScheme.xml and the tour records: the structure a save writes, what a load renumbers and
// skips, error codes and texts, unique plan and task ids, window slots, the channel rotation, and
// damaged files.
#include <QtTest>

#include "AdminRights.h"
#include "StoreTestUtil.h"
#include "XMLMonitorScheme.h"

using namespace storetest;

namespace {

// The declaration Save writes. It is prepended to hand-built documents so that a load sees the
// same prolog; the "no root" error row uses it with only a Plans element after it.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Wraps markup in the MonitorScheme root after the header. Scheme("") is an empty root, which
// loads with code 0 and gives an id counter of 0.
QByteArray Scheme(const QByteArray& inner)
{
    return kHeader + "<MonitorScheme>" + inner + "</MonitorScheme>";
}

// The name is always "t" and the time always 10; only the id, the window count and the inner
// Window elements vary. For example, Task(1, 65) writes windows="65", which the load rejects.
QByteArray Task(int id, int windows, const QByteArray& inner = QByteArray())
{
    return "<Task id=\"" + QByteArray::number(id) + "\" name=\"t\" windows=\"" + QByteArray::number(windows) +
           "\" time=\"10\">" + inner + "</Task>";
}

// Carries every attribute a channel needs; leaving out presetPos alone turns a load into -202.
const char kChannel[] = "<Channel id=\"5\" no=\"1\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\"/>";

// Walks the plan's own task cursor, so it leaves that cursor at the end; a caller that walks again
// must restart it with GetFirstTask.
QList<int> TaskIds(XMLPlan* plan)
{
    QList<int> ids;
    for (XMLTask* t = plan->GetFirstTask(); t; t = plan->GetNextTask())
        ids << t->GetId();
    return ids;
}

} // namespace

class TstMonitorScheme : public QObject {
    Q_OBJECT
    TempStoreFile file{"MonitorScheme.xml"};
    // A reference into file, valid only because file is declared first: members are initialized in
    // declaration order.
    const QString& path = file.path;

private slots:
    void init()
    {
        // Each test starts with no file on disk, which is why a first Load here returns -102.
        file.Remove();
        HoldAllMenuRights(); // the Tour & Task page's user saves the tours
    }

    void emptyStore()
    {
        XMLMonitorScheme store;
        // No path has reached Load yet, so Save has nowhere to write and reports -101.
        QCOMPARE(store.Save(), -101);
        QCOMPARE(QByteArray(store.GetLastError()), QByteArray("Invalid Param"));
        // A null path is -101, kept apart from -102 for a path whose file cannot be read.
        QCOMPARE(store.Load(nullptr), -101);
        QCOMPARE(store.Load(file.Path()), -102);
        QCOMPARE(QByteArray(store.GetLastError()), QByteArray("Load File Failed"));
        // The failed Load still kept the path, so this Save has a target.
        QCOMPARE(store.Save(), 0); // the first save creates the missing file
        QCOMPARE(QByteArray(store.GetLastError()), QByteArray("Load File Failed")); // success keeps it
        Parsed xml(path);
        QCOMPARE(xml.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"UTF-8\""));
        QCOMPARE(QString(xml.Root()->Name()), QStringLiteral("MonitorScheme"));
        // An empty store writes neither Plans nor Projects, only the bare root.
        QVERIFY(ChildNames(xml.Root()).isEmpty());
        QCOMPARE(store.Load(file.Path()), 0);
        // With no Plans element to read, the id counter comes back as 0.
        QCOMPARE(store.GetIdCreator(), 0);
    }

    void roundTripAndStructure()
    {
        XMLMonitorScheme store;
        QCOMPARE(store.Load(file.Path()), -102);
        // The bytes after "Lobby " must survive save and load unchanged, because the plan is found
        // again by this same name.
        XMLPlan* plan = store.AddPlan("Lobby \xe5\xa4\xa7\xe5\x8e\x85");
        // Id 0 here is not kept: the reloaded plan numbers its tasks 1 and 2.
        auto* task = new XMLTask(0, "first", 4, 30);
        task->GetWindow(0)->AddChannel(5, 1, 1, 10, 3);
        task->GetWindow(0)->AddChannel(6, 2, 0, 15, -1);
        task->GetWindow(9)->AddChannel(7, 7, 0, 5, -1); // beyond the count: not written
        QCOMPARE(plan->AddTask(task), 0);
        plan->AddTask(new XMLTask(0, "second", 1, 5));
        store.AddPlan("empty");
        XMLProject* project = store.AddProject("Day");
        // 8 * 60 = 480 is the begin time checked after the reload.
        project->AddItemTask(plan->GetId(), 8 * 60, 1200);
        store.AddProject("Night");
        QCOMPARE(store.Save(), 0);

        Parsed xml(path);
        tinyxml2::XMLElement* root = xml.Root();
        // Plans is written before Projects, and plans with no tasks and projects with no items are
        // still written.
        QCOMPARE(ChildNames(root), QStringList({"Plans", "Projects"}));
        tinyxml2::XMLElement* plans = root->FirstChildElement();
        QCOMPARE(AttributeNames(plans), QStringList({"idCreator"}));
        // Two plans were added, "Lobby ..." as 1 and "empty" as 2, so the counter reads 2.
        QCOMPARE(Attr(plans, "idCreator"), QStringLiteral("2"));
        tinyxml2::XMLElement* p = plans->FirstChildElement("Plan");
        QCOMPARE(AttributeNames(p), QStringList({"idPlan", "name"}));
        tinyxml2::XMLElement* t = p->FirstChildElement("Task");
        QCOMPARE(AttributeNames(t), QStringList({"id", "name", "windows", "time"}));
        // One Window per slot below windows="4"; slot 9 lies above that count.
        QCOMPARE(ChildNames(t), QStringList({"Window", "Window", "Window", "Window"}));
        tinyxml2::XMLElement* w = t->FirstChildElement();
        QCOMPARE(AttributeNames(w), QStringList({"wndNO"}));
        // wndNO is one-based: slot 0 is written as 1, and on reading wndNO 10 lands in slot 9.
        QCOMPARE(Attr(w, "wndNO"), QStringLiteral("1"));
        QCOMPARE(AttributeNames(w->FirstChildElement()),
                 QStringList({"id", "no", "subStream", "timeSpan", "presetPos"}));
        tinyxml2::XMLElement* item =
            root->FirstChildElement("Projects")->FirstChildElement()->FirstChildElement();
        QCOMPARE(AttributeNames(item), QStringList({"id", "beginTime", "endTime"}));

        XMLMonitorScheme back;
        QCOMPARE(back.Load(file.Path()), 0);
        QCOMPARE(back.GetIdCreator(), 2);
        XMLPlan* bp = back.FindPlanByName(plan->strName.c_str());
        QVERIFY(bp);
        QCOMPARE(TaskIds(bp), QList<int>({1, 2}));
        XMLTask* bt = bp->GetFirstTask();
        QCOMPARE(bt->strName, std::string("first"));
        QCOMPARE(bt->nWindows, 4);
        QCOMPARE(bt->nTime, 30);
        XMLChannel* c = bt->GetWindow(0)->GetFirstChannel();
        QCOMPARE(c->nDevID, 5);
        QCOMPARE(c->nSubStream, 1);
        QCOMPARE(c->nPresetPos, 3);
        // The two channels of slot 0 last 10 + 15 = 25.
        QCOMPARE(bt->GetWindow(0)->GetTotalTimeSpan(), 25);
        QCOMPARE(bt->GetWindow(9)->GetChannelCount(), 0);
        QVERIFY(back.FindPlanByName("empty")->Tasks().Empty());
        XMLItemTask* it = back.FindProject("Day")->GetFirstItemTask();
        // The item keeps the plan id as written; only task ids are renumbered on load.
        QCOMPARE(it->nPlanId, plan->GetId());
        QCOMPARE(it->nBeginTime, 480);
        QCOMPARE(it->nEndTime, 1200);
        QVERIFY(back.ProjectExists("Night"));
    }

    void readingRules()
    {
        XMLMonitorScheme store;
        // Plan 4 holds tasks with ids 7, 3 and 9. The second has windows numbered 65, 0 and 10,
        // and the last has a count of 0, which loads. The project item has no endTime.
        const QByteArray text =
            Scheme("<Plans idCreator=\"4\"><Plan idPlan=\"4\" name=\"p\">" + Task(7, 4) +
                   Task(3, 4,
                        "<Window wndNO=\"65\">" + QByteArray(kChannel) + "</Window><Window wndNO=\"0\">" +
                            kChannel + "</Window><Window wndNO=\"10\">" + kChannel + "</Window>") +
                   Task(9, 0) +
                   "</Plan></Plans><Projects><Project name=\"x\"><ITask id=\"4\" beginTime=\"60\"/>"
                   "</Project></Projects>");
        QCOMPARE(LoadText(store, file, text), 0);
        XMLPlan* plan = store.FindPlan(4);
        QCOMPARE(TaskIds(plan), QList<int>({1, 2, 3})); // renumbered in file order
        // Restarts the cursor that TaskIds left at the end, then takes the second task, file id 3
        // and now id 2.
        plan->GetFirstTask();
        XMLTask* task = plan->GetNextTask();
        for (int slot = 0; slot < 64; ++slot) // 65 and 0 are outside the slots: skipped
            QCOMPARE(task->GetWindow(slot)->GetChannelCount(), slot == 9 ? 1 : 0);
        // A missing endTime reads as 0, while a missing beginTime fails the whole load.
        QCOMPARE(store.FindProject("x")->GetFirstItemTask()->nEndTime, 0);
        // The task keeps its count of 4, so the save drops the channel that slot 9 received.
        QCOMPARE(store.Save(), 0);
        XMLMonitorScheme back;
        QCOMPARE(back.Load(file.Path()), 0);
        back.FindPlan(4)->GetFirstTask();
        QCOMPARE(back.FindPlan(4)->GetNextTask()->GetWindow(9)->GetChannelCount(), 0); // slot 9 >= count
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("error");
        // Plans read before the error stay; a load that reads nothing leaves the plan it had.
        QTest::addColumn<int>("plansLeft");
        // Without the root the load stops before touching the store, so the plan added first
        // remains.
        QTest::newRow("no root") << QByteArray(kHeader + "<Plans idCreator=\"1\"/>") << -201
                                 << QByteArray("Not Found Root Node") << 1;
        // The declaration is 39 bytes, so cutting at 50 ends eleven bytes into the root's opening
        // tag; malformed text fails like a missing file.
        QTest::newRow("truncated") << Scheme("<Plans idCreator=\"1\">").left(50) << -102
                                   << QByteArray("Load File Failed") << 1;
        // Once the root is found, the store's earlier plans are gone; nothing was read here, so
        // none remain.
        QTest::newRow("Plans without idCreator")
            << Scheme("<Plans/>") << -202 << QByteArray("Not Found Attribute=[idCreator]") << 0;
        // Plan "a" was read before the failure and stays; it is the one plan left, not "before".
        QTest::newRow("second plan without name")
            << Scheme("<Plans idCreator=\"2\"><Plan idPlan=\"1\" name=\"a\">" + Task(1, 1) +
                      "</Plan><Plan idPlan=\"2\"/></Plans>")
            << -202 << QByteArray("Not Found Attribute=[name]") << 1;
        QTest::newRow("task without windows")
            << Scheme("<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"a\"><Task id=\"1\" "
                      "name=\"t\"/></Plan></Plans>")
            << -202 << QByteArray("Not Found Attribute=[windows]") << 1;
        QTest::newRow("channel without presetPos")
            << Scheme("<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"a\">" +
                      Task(1, 1,
                           "<Window wndNO=\"1\"><Channel id=\"1\" no=\"1\" subStream=\"0\" "
                           "timeSpan=\"1\"/></Window>") +
                      "</Plan></Plans>")
            << -202 << QByteArray("Not Found Attribute=[presetPos]") << 1;
        // Only Projects is present, so no plan is read and none remains.
        QTest::newRow("item without beginTime")
            << Scheme("<Projects><Project name=\"x\"><ITask id=\"1\"/></Project></Projects>") << -202
            << QByteArray("Not Found Attribute=[beginTime]") << 0;
        // More than 64 windows, like a negative count in the next row, is "Invalid" rather than
        // "Not Found".
        QTest::newRow("window count above 64")
            << Scheme("<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"a\">" + Task(1, 65) +
                      "</Plan></Plans>")
            << -202 << QByteArray("Invalid Attribute=[windows]") << 1;
        QTest::newRow("negative window count")
            << Scheme("<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"a\">" + Task(1, -4) +
                      "</Plan></Plans>")
            << -202 << QByteArray("Invalid Attribute=[windows]") << 1;
        // The first plan with id 3 stays; the second one with the same id stops the load.
        QTest::newRow("plan id given twice") << Scheme("<Plans idCreator=\"9\"><Plan idPlan=\"3\" "
                                                       "name=\"a\"/><Plan idPlan=\"3\" name=\"b\"/></Plans>")
                                             << -202 << QByteArray("Invalid Attribute=[idPlan]") << 1;
    }
    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QByteArray, error);
        QFETCH(int, plansLeft);
        XMLMonitorScheme store;
        // A plan added before loading shows whether the load kept or discarded the store's plans.
        store.AddPlan("before");
        QCOMPARE(LoadText(store, file, text), result);
        QCOMPARE(QByteArray(store.GetLastError()), error);
        // The cursor is checked for at most two plans, which is enough because each row expects 0
        // or 1.
        QCOMPARE(int(store.GetFirstPlan() ? 1 : 0) + int(store.GetNextPlan() ? 1 : 0), plansLeft);
        // "before" survives only the two results that end before the root is read: a missing root
        // and an unreadable file.
        QCOMPARE(bool(store.FindPlanByName("before")), result == -201 || result == -102);
        // What was read stays, but it never replaces the file it came from.
        store.AddPlan("after");
        QCOMPARE(store.Save(), -102);
        QCOMPARE(QByteArray(store.GetLastError()), QByteArray("Save File Failed"));
        // The file keeps its bytes exactly, even for the truncated text.
        QCOMPARE(ReadAll(path), text);
    }

    void planIdsStayUnique()
    {
        XMLMonitorScheme store;
        for (int i = 0; i < 300; ++i) // past the old 8-bit range
            QVERIFY(store.AddPlan(QByteArray::number(i).constData()));
        // Ids start at 1 and each AddPlan takes the next one, so 300 plans leave the counter at
        // 300.
        QCOMPARE(store.GetIdCreator(), 300);
        // Plan "299" was added 300th and got id 300.
        QCOMPARE(store.FindPlan(300)->strName, std::string("299"));
        QCOMPARE(store.FindPlan(200)->strName, std::string("199"));
        // Removing the highest id does not lower the counter.
        QCOMPARE(store.RemovePlan(300), 0);
        QCOMPARE(store.AddPlan("next")->GetId(), 301); // ids are not given twice
        // The id 5 given here is ignored; InsertPlan takes the next id from the counter, 302.
        auto* inserted = new XMLPlan(5, "inserted");
        QCOMPARE(store.InsertPlan(inserted), 0);
        QCOMPARE(inserted->GetId(), 302);
        QCOMPARE(store.InsertPlan(nullptr), -1);
        QVERIFY(!store.AddPlan(nullptr));

        // A file whose counter lags behind its plans: new plans go above every id read.
        QCOMPARE(
            LoadText(store, file, Scheme("<Plans idCreator=\"1\"><Plan idPlan=\"40\" name=\"a\"/></Plans>")),
            0);
        // The file's counter is 1 but it holds plan 40, so the next plan is 41.
        QCOMPARE(store.AddPlan("b")->GetId(), 41);
        // The counter sits at INT_MAX, so no next id exists and AddPlan returns null.
        QCOMPARE(LoadText(store, file,
                          Scheme("<Plans idCreator=\"2147483647\"><Plan idPlan=\"1\" name=\"a\"/></Plans>")),
                 0);
        QVERIFY(!store.AddPlan("no id left"));
        // ClearPlans also resets the counter, so numbering restarts at 1.
        store.ClearPlans();
        QCOMPARE(store.GetIdCreator(), 0);
        QCOMPARE(store.AddPlan("again")->GetId(), 1);
    }

    void removingPlansAndProjects()
    {
        XMLMonitorScheme store;
        XMLPlan* a = store.AddPlan("a");
        store.AddPlan("b");
        XMLPlan* c = store.AddPlan("c");
        XMLProject* p1 = store.AddProject("p1");
        // p1 refers to plan 3 twice and to plan 1 once; p2 refers only to plan 3.
        p1->AddItemTask(3, 10, 20);
        p1->AddItemTask(1, 30, 40);
        p1->AddItemTask(3, 50, 60);
        store.AddProject("p2")->AddItemTask(3, 0, 0);
        QCOMPARE(c->GetId(), 3);
        // Removing a plan removes every item that refers to it, in every project.
        QCOMPARE(store.RemovePlan(3), 0);
        QVERIFY(!p1->ItemTaskExists(3, 10));
        QVERIFY(!p1->ItemTaskExists(3, 50));
        QVERIFY(p1->ItemTaskExists(1, 30));
        QVERIFY(!store.FindProject("p2")->GetFirstItemTask());
        // Plan 3 is already gone, so the second removal reports -1.
        QCOMPARE(store.RemovePlan(3), -1);
        // "a" has id 1, so its item in p1 goes with it.
        QCOMPARE(store.RemovePlanByName("a"), 0);
        QVERIFY(!p1->ItemTaskExists(1, 30));
        QVERIFY(!store.FindPlan(a ? 1 : -1));
        QCOMPARE(store.RemovePlanByName("zz"), -1);
        QCOMPARE(store.RemovePlanByName(nullptr), 0);
        QCOMPARE(store.RemoveProject("none"), 0);
        QCOMPARE(store.RemoveProject(nullptr), -1);
        QCOMPARE(store.RemoveProject("p2"), 0);
        QVERIFY(!store.ProjectExists("p2"));
        QVERIFY(!store.PlanNameExists(nullptr));

        XMLProject source("q");
        source.AddItemTask(2, 10, 20);
        source.AddItemTask(2, 30, 40);
        XMLProject copy("x");
        QCOMPARE(copy.Copy(nullptr), -1);
        // Copy also takes the source's name: "x" becomes "q".
        QCOMPARE(copy.Copy(&source), 0);
        QCOMPARE(copy.strName, std::string("q"));
        QCOMPARE(copy.Copy(&copy), 0); // into itself: the entries once more, no endless walk
        int count = 0;
        for (XMLItemTask* t = copy.GetFirstItemTask(); t; t = copy.GetNextItemTask())
            ++count;
        // Two entries were copied from q, and copying into itself added the same two again: 4.
        QCOMPARE(count, 4);
        // Removes one of the two (2, 30) entries; (1, 1) was never there, so -1.
        QCOMPARE(copy.RemoveItemTask(2, 30), 0);
        QCOMPARE(copy.RemoveItemTask(1, 1), -1);
        std::unique_ptr<XMLProject> clone(copy.Clone());
        QVERIFY(clone->ItemTaskExists(2, 30)); // the second copy of it
        // Clone builds its own item objects, so the same entry sits at a different address.
        QVERIFY(clone->FindItemTask(2, 10) != copy.FindItemTask(2, 10));
    }

    void tasksOfAPlan()
    {
        XMLPlan plan(1, "p");
        QCOMPARE(plan.AddTask(nullptr), -1);
        for (const char* name : {"a", "b", "c"})
            plan.AddTask(new XMLTask(99, name, 1, 1));
        QCOMPARE(TaskIds(&plan), QList<int>({1, 2, 3}));
        plan.SwapTasks(0, 2);
        // The tasks change places and exchange ids: ids stay unique and in list order.
        QCOMPARE(TaskIds(&plan), QList<int>({1, 2, 3}));
        QCOMPARE(plan.GetFirstTask()->strName, std::string("c"));
        plan.SwapTasks(0, 7); // invalid position: nothing
        QCOMPARE(plan.GetFirstTask()->strName, std::string("c"));
        // Removal is by id: id 1 is now "c", leaving b (2) and a (3) with their ids unchanged.
        QCOMPARE(plan.RemoveTask(1), 0);
        QCOMPARE(plan.GetFirstTask()->strName, std::string("b"));
        QCOMPARE(plan.RemoveTask(1), -1);
        // The new task gets 4, one above the highest id 3, not the freed 1.
        plan.AddTask(new XMLTask(0, "d", 1, 1));
        QCOMPARE(TaskIds(&plan), QList<int>({2, 3, 4}));
        plan.ClearTasks();
        // After ClearTasks, numbering starts again at 1.
        plan.AddTask(new XMLTask(0, "e", 1, 1));
        QCOMPARE(TaskIds(&plan), QList<int>({1}));
    }

    void windowSlots()
    {
        XMLTask task(1, "t", 9, 10);
        // A new task has a window in each of the 64 slots 0 to 63, not only below its count of 9.
        QVERIFY(task.GetWindow(63));
        QVERIFY(!task.GetWindow(64));
        QVERIFY(!task.GetWindow(-1));
        // A count above 64 or below 0 is refused, and the count stays 9.
        QCOMPARE(task.SetWindowCount(65), -1);
        QCOMPARE(task.SetWindowCount(-1), -1);
        QCOMPARE(task.nWindows, 9);
        task.GetWindow(5)->AddChannel(1, 1, 0, 1, 0);
        // Shrinking from 9 to 4 deletes the windows in slots 4 to 8, including slot 5's channel.
        QCOMPARE(task.SetWindowCount(4), 0);
        QVERIFY(!task.GetWindow(5));
        QVERIFY(task.GetWindow(9)); // only slots 4..8 were emptied
        // Growing back creates empty windows for slots 4 to 8, each numbered by its slot.
        QCOMPARE(task.SetWindowCount(9), 0);
        QCOMPARE(task.GetWindow(5)->GetChannelCount(), 0); // fresh, empty windows
        QCOMPARE(task.GetWindow(5)->GetNumber(), 5);

        task.GetWindow(1)->AddChannel(8, 8, 0, 1, 0);
        // The contents change places, but each window takes the number of its new slot.
        task.SwapWindows(1, 2);
        QCOMPARE(task.GetWindow(2)->GetFirstChannel()->nDevID, 8);
        QCOMPARE(task.GetWindow(2)->GetNumber(), 2);
        task.SetWindowCount(4);
        task.SwapWindows(1, 6); // an empty slot: nothing
        QCOMPARE(task.GetWindow(1)->GetNumber(), 1);

        auto* placed = new XMLWindow(6);
        // The window goes into the slot given by its own number, 6, which the count of 4 left
        // empty.
        QCOMPARE(task.SetWindow(placed), 0);
        XMLWindow occupied(6), outside(64);
        // Slot 6 is now taken and 64 is past the last slot, so both are refused.
        QCOMPARE(task.SetWindow(&occupied), -1);
        QCOMPARE(task.SetWindow(&outside), -1);
        QCOMPARE(task.SetWindow(nullptr), -1);

        XMLTask copy(0, "", 9, 0);
        // Copy takes the source's count of 4 and its name, replacing the 9 windows and "" set at
        // construction.
        QCOMPARE(copy.Copy(&task), 0);
        QCOMPARE(copy.nWindows, 4);
        QCOMPARE(copy.strName, std::string("t"));
        QVERIFY(!copy.GetWindow(4)); // slots from the count upward stay empty
        // Slot 6 was filled above the count in the source, but Copy copies only the slots below
        // the count.
        QVERIFY(!copy.GetWindow(6));
        QCOMPARE(copy.GetWindow(2)->GetFirstChannel()->nDevID, 8);
        // The copy holds its own windows, not the source's.
        QVERIFY(copy.GetWindow(2) != task.GetWindow(2));
        QCOMPARE(copy.Copy(nullptr), -1);
        std::unique_ptr<XMLTask> clone(task.Clone());
        QCOMPARE(clone->nTime, 10);
        // Clone keeps id 1; only AddTask renumbers.
        QCOMPARE(clone->GetId(), 1);
        // This sets the count to 0 and empties every slot, while the clone keeps its own windows.
        task.DeleteAllWindows();
        QCOMPARE(task.nWindows, 0);
        QVERIFY(!task.GetWindow(0));
        QVERIFY(clone->GetWindow(2));
    }

    void channelRotation()
    {
        XMLWindow window(0);
        // An empty window has nothing to rotate to and gives null.
        QVERIFY(!window.GetCycleChannel(true));
        window.AddChannel(1, 0, 0, 10, -1);
        window.AddChannel(2, 0, 0, 15, -1);
        window.AddChannel(3, 0, 0, 5, -1);
        QList<int> seen;
        for (int i = 0; i < 5; ++i)
            seen << window.GetCycleChannel(true)->nDevID;
        // After the third channel the rotation wraps back to the first.
        QCOMPARE(seen, QList<int>({1, 2, 3, 1, 2}));
        // Passing false restarts the rotation at the first channel.
        QCOMPARE(window.GetCycleChannel(false)->nDevID, 1); // restarts
        QCOMPARE(window.GetCycleChannel(true)->nDevID, 2);
        QCOMPARE(window.GetTotalTimeSpan(), 30); // the rotation is a cursor of its own
        QCOMPARE(window.GetCycleChannel(true)->nDevID, 3);
        QVERIFY(!window.GetNextChannel());                 // the walk cursor ended at the end
        QCOMPARE(window.RemoveChannel(3, 0), 0);           // removing the current one ends the rotation...
        QCOMPARE(window.GetCycleChannel(true)->nDevID, 1); // ...which starts again
        // ResetCursors also restarts the rotation, so the next call gives 1 again.
        window.ResetCursors();
        QCOMPARE(window.GetCycleChannel(true)->nDevID, 1);
        // Channel 3 was already removed, so -1.
        QCOMPARE(window.RemoveChannel(3, 0), -1);
        std::unique_ptr<XMLWindow> clone(window.Clone());
        QCOMPARE(clone->GetChannelCount(), 2);
        // A clone's rotation starts from its first channel, whatever state the original's rotation
        // was in.
        QCOMPARE(clone->GetCycleChannel(true)->nDevID, 1);

        XMLWindow big(0);
        // Two spans of INT_MAX would overflow an int sum.
        big.AddChannel(1, 0, 0, INT_MAX, -1);
        big.AddChannel(1, 0, 0, INT_MAX, -1);
        QCOMPARE(big.GetTotalTimeSpan(), INT_MAX); // saturates instead of wrapping
    }

    void saveReplacesByRename()
    {
        XMLMonitorScheme store;
        // Loading an empty scheme creates the file and gives the store its path.
        QCOMPARE(LoadText(store, file, Scheme("")), 0);
        SecondName old(path);
        QVERIFY(old.Ok());
        store.AddPlan("p");
        QCOMPARE(store.Save(), 0);
        // Through the old name the earlier bytes are still Scheme(""), so the save put a new file
        // in place of the old one instead of writing over its bytes.
        QCOMPARE(old.OldBytes(), Scheme(""));
        QVERIFY(ReadAll(path).contains("<Plan "));
    }
};

// Runs the slots in order without creating an application object.
QTEST_APPLESS_MAIN(TstMonitorScheme)
#include "tst_monitorscheme.moc"
