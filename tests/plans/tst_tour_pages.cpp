// The tour-plan page, its task tiles and the task edit dialog offscreen over a scratch installation:
// plans added, renamed, deleted (never the running one), tasks added, edited, swapped and deleted
// through the tiles and the dialog, and what each change leaves in MonitorScheme.xml.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <tuple>

#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CTaskEditDialog.h"
#include "CTaskItem.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "LiveService.h"
#include "ModalDriver.h"
#include "TourPagesFixture.h"
#include "TourTaskRules.h"

namespace {

QString Name(const std::string& name)
{
    return TourTaskRules::NameText(name);
}

std::vector<XMLTask*> TasksOf(const XMLPlan* plan)
{
    std::vector<XMLTask*> out;
    plan->Tasks().ForEach([&](XMLTask& t) { out.push_back(&t); });
    return out;
}

XMLTask* AddTask(XMLPlan* plan, const char* name, int windows = 4)
{
    auto* task = new XMLTask(-1, name, windows, 60);
    plan->AddTask(task);
    return task;
}

CTaskItem* Tile(CTasksWidget* tasks, int i)
{
    return qobject_cast<CTaskItem*>(tasks->Widgets().value(i + 1));
}

// Runs the dialog's exec() that `open` starts, with `fill` acting on the dialog once it is up.
void WithDialog(CTaskEditDialog* dialog, const std::function<void()>& open,
                const std::function<void(CTaskEditDialog*)>& fill)
{
    WhenWindow([dialog]() -> QWidget* { return dialog->isVisible() ? dialog : nullptr; },
               [dialog, fill](QWidget*) { fill(dialog); });
    open();
}

// 16 characters of four UTF-8 bytes each: 64 bytes, one more than a name holds.
const QString kWideName = QStringLiteral("\U0001D11E").repeated(16);

} // namespace

class TestTourPages : public QObject {
    Q_OBJECT

private slots:
    void cutNamesAtCharacterBoundary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::newRow("short") << QStringLiteral("Gate round") << 10;
        QTest::newRow("63 ascii") << QString(63, QLatin1Char('a')) << 63;
        QTest::newRow("64 ascii") << QString(64, QLatin1Char('a')) << 63;
        QTest::newRow("three-byte") << QString(22, QChar(0x4E2D)) << 63; // 21 whole characters
        QTest::newRow("four-byte") << kWideName << 60;                   // 15 whole characters
        QTest::newRow("two then three") << QStringLiteral("é").repeated(31) + QChar(0x4E2D) << 62;
    }
    void cutNamesAtCharacterBoundary()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        const std::string fitted = TourTaskRules::FitName(name);
        QCOMPARE(int(fitted.size()), bytes);
        const QString back = Name(fitted);
        QVERIFY(name.startsWith(back));
        QVERIFY(!back.contains(QChar::ReplacementCharacter));
    }

    // Adding a plan to an empty list: current at once, titled, an empty task list with its add button,
    // the store saved and the live view told.
    void addPlan()
    {
        TourPagesFixture fx;
        QSignalSpy combo(LiveService::Instance(), &LiveService::sig_updateCmbTourPlan);
        CTourTaskWidget page;
        QCOMPARE(page.PlanList()->count(), 0);
        QCOMPARE(page.Tasks()->Widgets().size(), 0);
        page.AddButton()->click();
        QCOMPARE(page.PlanList()->count(), 1);
        QCOMPARE(page.PlanList()->currentRow(), 0);
        QCOMPARE(page.Title()->text(), QStringLiteral("New Tour Plan"));
        QCOMPARE(page.Tasks()->Widgets().size(), 1);
        QCOMPARE(page.Tasks()->Widgets()[0]->objectName(), QStringLiteral("btnAddTask"));
        QVERIFY(combo.count() >= 1);
        auto saved = fx.Saved();
        QVERIFY(saved);
        QVERIFY(saved->FindPlanByName("New Tour Plan"));
    }

    // A rename is stored and saved; a name longer than the record holds is cut at a character and the
    // entry shows what was stored.
    void renamePlan()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("old");
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        page.PlanList()->item(0)->setText(QStringLiteral("Night round"));
        QCOMPARE(Name(plan->strName), QStringLiteral("Night round"));
        QCOMPARE(page.Title()->text(), QStringLiteral("Night round"));
        QVERIFY(fx.Saved()->FindPlanByName("Night round"));
        page.PlanList()->item(0)->setText(kWideName);
        QCOMPARE(int(plan->strName.size()), 60);
        QCOMPARE(page.PlanList()->item(0)->text(), kWideName.left(30));
        QCOMPARE(Name(fx.Saved()->FindPlan(plan->GetId())->strName), kWideName.left(30));
    }

    // Deleting ticked plans: the running one stays with a notice, the others go; the select-all box
    // shows what is left; the current plan's tasks follow the new current entry.
    void deleteTickedPlans()
    {
        TourPagesFixture fx;
        XMLPlan* a = fx.Store().AddPlan("a");
        XMLPlan* b = fx.Store().AddPlan("b");
        XMLPlan* c = fx.Store().AddPlan("c");
        AddTask(c, "c1");
        const int aId = a->GetId(), bId = b->GetId(), cId = c->GetId();
        RunStateInfo run;
        run.bTourRunning = 1;
        run.nTourID = aId;
        CAppContext::GetInstance()->SetRunState(run);
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(1);
        page.PlanList()->item(0)->setCheckState(Qt::Checked);
        page.PlanList()->item(1)->setCheckState(Qt::Checked);
        page.DeleteButton()->click();
        QVERIFY(page.findChild<CHintDialog*>());
        QCOMPARE(page.PlanList()->count(), 2);
        QVERIFY(fx.Store().FindPlan(aId));
        QVERIFY(!fx.Store().FindPlan(bId));
        QVERIFY(fx.Saved()->FindPlan(aId));
        QVERIFY(!fx.Saved()->FindPlan(bId));
        QCOMPARE(page.CheckAll()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(page.Title()->text(), page.PlanList()->currentItem()->text());
        XMLPlan* shown = page.Tasks()->Plan();
        QVERIFY(shown && (shown->GetId() == aId || shown->GetId() == cId));
        QCOMPARE(page.Tasks()->Widgets().size(), int(shown->Tasks().Size()) + 1);
        CAppContext::GetInstance()->SetRunState(RunStateInfo());
    }

    void selectAll()
    {
        TourPagesFixture fx;
        for (const char* name : {"a", "b", "c"})
            fx.Store().AddPlan(name);
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(1);
        page.CheckAll()->click();
        QCOMPARE(page.CheckAll()->checkState(), Qt::Checked);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.PlanList()->item(i)->checkState(), Qt::Checked);
        page.CheckAll()->click();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.PlanList()->item(i)->checkState(), Qt::Unchecked);
    }

    // Adding a task through the dialog: confirmed it becomes a tile after the last and is saved;
    // cancelled nothing changes.
    void addTask()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("p");
        AddTask(plan, "first");
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        CTasksWidget* tasks = page.Tasks();
        QCOMPARE(tasks->Widgets().size(), 2);
        auto* add = qobject_cast<QPushButton*>(tasks->Widgets()[0]);
        WithDialog(
            tasks->EditDialog(), [&] { add->click(); },
            [](CTaskEditDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
        QCOMPARE(tasks->Widgets().size(), 2);
        QCOMPARE(plan->Tasks().Size(), size_t(1));
        WithDialog(
            tasks->EditDialog(), [&] { add->click(); },
            [](CTaskEditDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); });
        QCOMPARE(tasks->Widgets().size(), 3);
        QCOMPARE(Tile(tasks, 1)->NameLabel()->text(), QStringLiteral("New Task"));
        QVERIFY(Tile(tasks, 1)->PictureButton()->styleSheet().contains(QStringLiteral("/TourTask/4.png")));
        auto saved = fx.Saved();
        const auto savedTasks = TasksOf(saved->FindPlan(plan->GetId()));
        QCOMPARE(savedTasks.size(), size_t(2));
        QCOMPARE(Name(savedTasks[1]->strName), QStringLiteral("New Task"));
        QCOMPARE(savedTasks[1]->nWindows, 4);
        QCOMPARE(savedTasks[1]->nTime, 10);
    }

    // Editing works on a copy: a cancelled edit leaves the task (split and channels) as it was, a
    // confirmed one changes it and the tile's picture.
    void editTask()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("p");
        XMLTask* task = AddTask(plan, "t");
        task->GetWindow(0)->AddChannel(fx.gate, 1, 2, 20, 0);
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        CTasksWidget* tasks = page.Tasks();
        auto pickNine = [&](CTaskEditDialog* d) {
            d->Paneron()->SetActiveWnd(1); // saves pane 0's table into the copy
            d->Paneron()->slot_changePageNo(9);
            emit d->Paneron()->sig_wndNumberChanged(9);
        };
        WithDialog(
            tasks->EditDialog(), [&] { Tile(tasks, 0)->EditButton()->click(); },
            [&](CTaskEditDialog* d) {
                pickNine(d);
                d->Table()->setRowCount(0);
                d->Paneron()->SetActiveWnd(2);
                d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            });
        QCOMPARE(task->nWindows, 4);
        QCOMPARE(task->GetWindow(0)->GetChannelCount(), 1);
        WithDialog(
            tasks->EditDialog(), [&] { emit Tile(tasks, 0)->PictureButton()->doubleclick(); },
            [&](CTaskEditDialog* d) {
                pickNine(d);
                d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            });
        QCOMPARE(task->nWindows, 9);
        QCOMPARE(task->GetWindow(0)->GetChannelCount(), 1);
        QVERIFY(Tile(tasks, 0)->PictureButton()->styleSheet().contains(QStringLiteral("/TourTask/9.png")));
        QCOMPARE(TasksOf(fx.Saved()->FindPlan(plan->GetId()))[0]->nWindows, 9);
    }

    // Dragging the first tile onto the third swaps the two tasks (ids stay unique and in order); a
    // tile onto itself does nothing.
    void swapTasks()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("p");
        XMLTask* t1 = AddTask(plan, "one");
        XMLTask* t2 = AddTask(plan, "two");
        XMLTask* t3 = AddTask(plan, "three");
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        CTasksWidget* tasks = page.Tasks();
        CTaskItem* first = Tile(tasks, 0);
        CTaskItem* third = Tile(tasks, 2);
        emit first->sig_swap(reinterpret_cast<long long>(first), reinterpret_cast<long long>(first));
        QCOMPARE(TasksOf(plan), (std::vector<XMLTask*>{t1, t2, t3}));
        emit first->sig_swap(reinterpret_cast<long long>(first), reinterpret_cast<long long>(third));
        QCOMPARE(TasksOf(plan), (std::vector<XMLTask*>{t3, t2, t1}));
        QCOMPARE(Tile(tasks, 0), third);
        QCOMPARE(Tile(tasks, 2), first);
        QCOMPARE(t3->GetId(), 1);
        QCOMPARE(t1->GetId(), 3);
        const auto store = fx.Saved();
        const auto saved = TasksOf(store->FindPlan(plan->GetId()));
        QCOMPARE(Name(saved[0]->strName), QStringLiteral("three"));
        QCOMPARE(Name(saved[2]->strName), QStringLiteral("one"));
        // Then deleting the moved tile removes its own task.
        first->DeleteButton()->click();
        QCOMPARE(TasksOf(plan), (std::vector<XMLTask*>{t3, t2}));
    }

    // Two tasks with the same id (a file written elsewhere): each tile deletes its own task.
    void deleteByIdentity()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("p");
        XMLTask* a = AddTask(plan, "a");
        XMLTask* b = AddTask(plan, "b");
        b->nId = a->nId;
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        Tile(page.Tasks(), 1)->DeleteButton()->click();
        QCOMPARE(TasksOf(plan), (std::vector<XMLTask*>{a}));
        QCOMPARE(page.Tasks()->Widgets().size(), 2);
        QCOMPARE(Tile(page.Tasks(), 0)->GetTask(), a);
    }

    // A plan built through the page and the dialog reads back from MonitorScheme.xml as it was made:
    // plan and task names, time, split, and each window's channels with stay, stream and preset 0.
    void monitorSchemeRoundTrip()
    {
        TourPagesFixture fx;
        CTourTaskWidget page;
        page.AddButton()->click();
        page.PlanList()->currentItem()->setText(QStringLiteral("Gate round"));
        CTasksWidget* tasks = page.Tasks();
        auto* add = qobject_cast<QPushButton*>(tasks->Widgets()[0]);
        WithDialog(
            tasks->EditDialog(), [&] { add->click(); },
            [&](CTaskEditDialog* d) {
                d->TaskName()->setText(QStringLiteral("Gate and yard"));
                d->TaskTime()->setText(QStringLiteral("120"));
                d->StayTime()->setText(QStringLiteral("30"));
                d->StreamType()->setCurrentIndex(0);
                for (auto [dev, channel, pane] :
                     {std::tuple{fx.gate, 0, 0}, {fx.gate, 1, 0}, {fx.yard, 2, 3}}) {
                    auto item = TourPagesFixture::ChannelItem(dev, channel);
                    emit d->Paneron()->sig_DragEvent(item.get(), pane);
                }
                d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            });
        QCOMPARE(tasks->Widgets().size(), 2);

        const auto saved = fx.Saved();
        QVERIFY(saved);
        const XMLPlan* plan = saved->FindPlanByName("Gate round");
        QVERIFY(plan);
        const auto savedTasks = TasksOf(plan);
        QCOMPARE(savedTasks.size(), size_t(1));
        const XMLTask& task = *savedTasks[0];
        QCOMPARE(Name(task.strName), QStringLiteral("Gate and yard"));
        QCOMPARE(task.nTime, 120);
        QCOMPARE(task.nWindows, 4);
        auto channels = [&](int w) {
            QStringList out;
            task.GetWindow(w)->Channels().ForEach([&](const XMLChannel& c) {
                out << QStringLiteral("%1:%2 %3s s%4 p%5")
                           .arg(c.nDevID)
                           .arg(c.nChannelNo)
                           .arg(c.nTimeSpan)
                           .arg(c.nSubStream)
                           .arg(c.nPresetPos);
            });
            return out;
        };
        QCOMPARE(channels(0), (QStringList{QStringLiteral("%1:0 30s s1 p0").arg(fx.gate),
                                           QStringLiteral("%1:1 30s s1 p0").arg(fx.gate)}));
        QCOMPARE(channels(3), QStringList{QStringLiteral("%1:2 30s s1 p0").arg(fx.yard)});
        QVERIFY(channels(1).isEmpty());
    }

    // The tile's own name editor: Return stores the name (cut to what the record holds) and saves.
    void renameTaskInPlace()
    {
        TourPagesFixture fx;
        XMLPlan* plan = fx.Store().AddPlan("p");
        XMLTask* task = AddTask(plan, "t");
        CTourTaskWidget page;
        page.PlanList()->setCurrentRow(0);
        CTaskItem* tile = Tile(page.Tasks(), 0);
        emit tile->NameLabel()->sig_openedit();
        QVERIFY(!tile->NameEditor()->isHidden());
        tile->NameEditor()->setText(QString(40, QChar(0x4E2D)));
        emit tile->NameEditor()->editingFinished();
        QCOMPARE(int(task->strName.size()), 63);
        QCOMPARE(tile->NameLabel()->text(), QString(21, QChar(0x4E2D)));
        QVERIFY(tile->NameEditor()->isHidden());
        QCOMPARE(Name(TasksOf(fx.Saved()->FindPlan(plan->GetId()))[0]->strName), QString(21, QChar(0x4E2D)));
        emit tile->NameLabel()->sig_openedit();
        tile->NameEditor()->clear();
        emit tile->NameEditor()->editingFinished();
        QCOMPARE(task->strName, std::string());
    }
};

QTEST_MAIN(TestTourPages)
#include "tst_tour_pages.moc"
