/*
 * Keeps the task tiles of one plan in step with the plan. ShowPlan rebuilds m_widgets (the add
 * button at index 0, then one tile per task in plan order) and hands them to the flow layout in
 * that same order. The add, delete and swap slots change the plan, m_widgets and the layout
 * together, so widget index i is always task i-1 of the plan. Adding and editing share one dialog,
 * which is given a record owned here only while it runs. Each accepted change ends with sig_save.
 */
#include "CTasksWidget.h"

#include <QPushButton>

#include "CInitLanguage.h"
#include "CTaskEditDialog.h"
#include "CTaskItem.h"
#include "FlowLayout.h"
#include "TourTaskRules.h"
#include "XMLTourRecords.h"

CTasksWidget::CTasksWidget(QWidget* parent) : QWidget(parent), m_dialog(std::make_unique<CTaskEditDialog>())
{
    m_layout = new FlowLayout(this, -1, -1, -1);
    m_layout->setContentsMargins(50, 30, 50, 30);
    m_layout->setItemSize(QSize(190, 122));
    m_dialog->resize(960, 720);
}

CTasksWidget::~CTasksWidget() = default;

XMLTask* CTasksWidget::NewTaskRecord()
{
    // The caller owns the returned record; the translated name is fitted to what the record holds
    // before it is stored.
    return new XMLTask(-1, TourTaskRules::FitName(Translate("TourTask.New Task")).c_str(), 4, 10);
}

int CTasksWidget::ShowPlan(XMLPlan* plan)
{
    // Deletes from the end; the add button at index 0 goes too, so a null plan leaves an empty
    // page.
    for (int i = int(m_widgets.size()) - 1; i >= 0; --i)
        delete m_widgets[i];
    m_widgets.clear();
    m_plan = plan;
    if (!plan)
        return 0;
    auto* add = new QPushButton(this);
    add->setObjectName(QStringLiteral("btnAddTask"));
    connect(add, &QPushButton::clicked, this, &CTasksWidget::slot_AddTask);
    m_widgets.append(add);
    // Walks the list without the plan's task cursor, which the tour may be reading.
    plan->Tasks().ForEach([&](XMLTask& task) { m_widgets.append(MakeTile(&task)); });
    // The layout receives the widgets in m_widgets order, which lets slot_swap swap both by the
    // same index.
    for (QWidget* w : m_widgets) {
        m_layout->addItemWidget(w);
        w->show();
    }
    // The add button is counted: a plan with 3 tasks returns 4.
    return int(m_widgets.size());
}

CTaskItem* CTasksWidget::MakeTile(XMLTask* task)
{
    auto* tile = new CTaskItem(this);
    tile->SetTask(task);
    connect(tile, &CTaskItem::sig_btnEditclick, this, &CTasksWidget::slot_btnEditclick);
    connect(tile, &CTaskItem::sig_btnDeleteclick, this, &CTasksWidget::slot_btnDeleteclick);
    connect(tile, &CTaskItem::sig_save, this, &CTasksWidget::sig_save);
    connect(tile, &CTaskItem::sig_swap, this, &CTasksWidget::slot_swap);
    return tile;
}

void CTasksWidget::slot_AddTask()
{
    if (!m_plan)
        return;
    // The unique_ptr frees the record on cancel, on a null plan or when AddTask refuses it; it is
    // released only after AddTask returns 0.
    std::unique_ptr<XMLTask> task(NewTaskRecord());
    m_dialog->SetTask(task.get());
    const int result = m_dialog->exec();
    // The dialog lets go of the record before the record can be freed.
    m_dialog->SetTask(nullptr);
    // m_plan is checked again because exec() runs an event loop, during which another plan or none
    // may have been shown.
    if (result != 1 || !m_plan)
        return;
    XMLTask* record = task.get();
    if (m_plan->AddTask(record) != 0)
        return;
    task.release();
    CTaskItem* tile = MakeTile(record);
    m_widgets.append(tile);
    m_layout->addItemWidget(tile);
    tile->show();
    emit sig_save();
}

void CTasksWidget::slot_btnEditclick()
{
    auto* tile = qobject_cast<CTaskItem*>(sender());
    if (!tile || !tile->GetTask())
        return;
    // The dialog edits a scratch copy, so a cancel leaves the tile's task untouched.
    std::unique_ptr<XMLTask> scratch(NewTaskRecord());
    scratch->Copy(tile->GetTask());
    m_dialog->SetTask(scratch.get());
    const int result = m_dialog->exec();
    m_dialog->SetTask(nullptr);
    // The tile may have gone while the dialog ran (another plan shown).
    if (result != 1 || !m_widgets.contains(tile))
        return;
    // Only on OK is the scratch copied back into the tile's own record.
    tile->GetTask()->Copy(scratch.get());
    tile->Refresh();
    emit sig_save();
}

void CTasksWidget::slot_btnDeleteclick()
{
    auto* tile = qobject_cast<CTaskItem*>(sender());
    // A tile no longer in m_widgets is ignored, so a second click from a tile already taken out
    // does nothing.
    if (!tile || !m_plan || !m_widgets.contains(tile))
        return;
    // By the record itself: ids need not tell two tasks apart in a damaged file.
    m_plan->RemoveTaskRecord(tile->GetTask());
    m_widgets.removeOne(tile);
    m_layout->removeWidget(tile);
    tile->hide();
    // deleteLater, because the tile is the sender and is still inside its signal.
    tile->deleteLater();
    emit sig_save();
}

void CTasksWidget::slot_swap(long long source, long long target)
{
    int a = -1, b = -1;
    // Starts at 1 so the add button never matches; the values sig_swap carries are compared with
    // the tiles' addresses.
    for (int i = 1; i < m_widgets.size(); ++i) {
        const auto address = reinterpret_cast<long long>(m_widgets[i]);
        if (address == source)
            a = i;
        if (address == target)
            b = i;
    }
    if (a < 0 || b < 0 || a == b || !m_plan)
        return;
    m_widgets.swapItemsAt(a, b);
    m_layout->swapItems(a, b);
    // Widget index 1 is task 0: swapping the tiles at 2 and 4 swaps tasks 1 and 3.
    m_plan->SwapTasks(a - 1, b - 1);
    emit sig_save();
}
