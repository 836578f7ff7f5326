/*
 * Builds the tour-plan page and ties its plan list to the store and to the task tiles. The list is
 * filled once from the store in the constructor; each entry holds its plan id under Qt::UserRole,
 * and PlanOf looks the plan up again on every use. The current row decides which plan CTasksWidget
 * shows. Renames, adds, deletes and task edits each end in slot_save, which writes the whole store
 * and reports a failure; changes to the plan list also emit sig_updatecmb, which has the live view
 * reload its tour-plan combo.
 */
#include "CTourTaskWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLineDelegate.h"
#include "CTasksWidget.h"
#include "LiveService.h"
#include "SkinStyleSheet.h"
#include "StoreErrors.h"
#include "TextKey.h"
#include "TourTaskRules.h"
#include "UnwrittenFiles.h"
#include "UserRights.h"
#include "XMLMonitorScheme.h"

namespace {

// The store belongs to the data manager singleton; it is fetched on each call and never held here.
XMLMonitorScheme& Store()
{
    return CDataManager::GetInstance()->GetMonitorScheme();
}

} // namespace

CTourTaskWidget::CTourTaskWidget(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/tourtasksheet.qss")));
    // The list is filled before any list signal is connected, so loading the entries triggers no
    // rename and no save.
    LoadPlans();
    m_list->setItemDelegate(new CLineDelegate(m_list));
    connect(this, &CTourTaskWidget::sig_updatecmb, this, &CTourTaskWidget::slot_updateCmbTourPlan);
    connect(m_tasks, &CTasksWidget::sig_save, this, &CTourTaskWidget::slot_save);
    connect(m_btnAdd, &QPushButton::clicked, this, &CTourTaskWidget::slot_addItem);
    connect(m_btnDelete, &QPushButton::clicked, this, &CTourTaskWidget::slot_delete);
    connect(m_checkAll, &QCheckBox::clicked, this, &CTourTaskWidget::slot_Allclick);
    // A click on an entry brings the select-all box up to date with the ticks.
    connect(m_list, &QListWidget::itemClicked, this, &CTourTaskWidget::slot_onListItemCheckChange);
    connect(m_list, &QListWidget::currentRowChanged, this, &CTourTaskWidget::slot_currentRowChanged);
    // itemChanged fires for any change of an entry, a tick included, so a tick also reaches
    // closeEditor and saves the store; closeEditor works on the current entry, not on the changed
    // one.
    connect(m_list, &QListWidget::itemChanged, this, &CTourTaskWidget::closeEditor);
}

CTourTaskWidget::~CTourTaskWidget() = default;

void CTourTaskWidget::BuildForm()
{
    setWindowTitle(QStringLiteral("CTourTaskWidget"));
    resize(905, 572);
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("leftwnd"));
    m_left->setFixedWidth(210);
    auto* left = new QVBoxLayout(m_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 15, 6, 15);
    buttons->setSpacing(6);
    m_btnAdd = new CIconButton(m_left);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnDelete = new CIconButton(m_left);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    m_btnAdd->setText(Translate("TourTask.Add"));
    m_btnAdd->setIconPath(skin + QStringLiteral("/TourTask/ADD.png"));
    m_btnDelete->setText(Translate("TourTask.Delete"));
    m_btnDelete->setIconPath(skin + QStringLiteral("/TourTask/ListDelete.png"));
    for (CIconButton* b : {m_btnAdd, m_btnDelete}) {
        b->setFixedWidth(75);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    left->addLayout(buttons);

    auto* allRow = new QWidget(m_left);
    allRow->setObjectName(QStringLiteral("AllWidget"));
    allRow->setFixedHeight(30);
    auto* allLayout = new QHBoxLayout(allRow);
    allLayout->setContentsMargins(6, 0, 6, 0);
    m_checkAll = new QCheckBox(Translate("TourTask.Selete All Plans"), allRow);
    m_checkAll->setObjectName(QStringLiteral("checkAll"));
    m_checkAll->setFixedHeight(30);
    allLayout->addWidget(m_checkAll);
    left->addWidget(allRow);

    m_list = new QListWidget(m_left);
    m_list->setObjectName(QStringLiteral("Tourlist"));
    left->addWidget(m_list, 1);
    page->addWidget(m_left);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("widget_2"));
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_labTitle = new QLabel(right);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labTitle->setMinimumHeight(30);
    rightLayout->addWidget(m_labTitle);
    // The tiles flow in rows as wide as the page and scroll when they are more than it shows.
    m_tasksScroll = new QScrollArea(right);
    m_tasksScroll->setObjectName(QStringLiteral("TasksScroll"));
    m_tasksScroll->setFrameShape(QFrame::NoFrame);
    m_tasksScroll->setWidgetResizable(true);
    m_tasksScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tasks = new CTasksWidget(m_tasksScroll);
    m_tasks->setObjectName(QStringLiteral("TasksWidget"));
    m_tasksScroll->setWidget(m_tasks);
    rightLayout->addWidget(m_tasksScroll, 1);
    page->addWidget(right, 1);
}

void CTourTaskWidget::LoadPlans()
{
    // Entries follow the store's plan order.
    Store().Plans().ForEach([&](const XMLPlan& plan) { AddEntry(plan); });
}

QListWidgetItem* CTourTaskWidget::AddEntry(const XMLPlan& plan)
{
    auto* item = new QListWidgetItem(TourTaskRules::NameText(plan.strName));
    item->setData(Qt::UserRole, plan.GetId());
    item->setCheckState(Qt::Unchecked);
    m_list->addItem(item);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

XMLPlan* CTourTaskWidget::PlanOf(const QListWidgetItem* item) const
{
    // A null item gives null; otherwise the plan is searched by id on each call, so a deleted plan
    // is never reached through a kept pointer.
    return item ? Store().FindPlan(item->data(Qt::UserRole).toInt()) : nullptr;
}

void CTourTaskWidget::slot_addItem()
{
    const std::string name = TourTaskRules::FitName(Translate("TourTask.New TourPlan"));
    XMLPlan* plan = Store().AddPlan(name.c_str());
    // When the store refuses the plan nothing changes: no entry, no save, no combo reload.
    if (!plan)
        return;
    QListWidgetItem* item;
    {
        // The entry is made before it is current: no rename may run on a half-made entry.
        const QSignalBlocker blocker(m_list);
        item = AddEntry(*plan);
    }
    // A new unticked entry turns a fully ticked list into a partial one, so the select-all box is
    // updated.
    slot_onListItemCheckChange(item);
    // This is outside the blocker so currentRowChanged fires and the title and tiles show the new
    // plan.
    m_list->setCurrentItem(item);
    slot_save();
    emit sig_updatecmb();
}

void CTourTaskWidget::slot_Allclick()
{
    const Qt::CheckState state = m_checkAll->checkState();
    // A click that leaves the box partial ticks nothing.
    if (state == Qt::PartiallyChecked)
        return;
    // Each tick is an entry change, which saves the store (as the operator's own ticks do).
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(state);
}

void CTourTaskWidget::slot_delete()
{
    const RunStateInfo running = CAppContext::GetInstance()->GetRunState();
    // Walks backwards so takeItem(row) never shifts a row still to be visited.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const int planId = item->data(Qt::UserRole).toInt();
        // Only a plan whose id matches while the running flag is 1 is kept; each kept plan shows
        // its own hint, and the other ticked plans are still deleted.
        if (running.bTourRunning == 1 && running.nTourID == planId) {
            auto* hint = new CHintDialog(this);
            hint->addHint(Translate("TourTask.Executing TourPlan cannot be deleted!"), 0);
            hint->myShow();
            continue;
        }
        // The task list lets go of the plan before it is deleted.
        if (m_tasks->Plan() == PlanOf(item))
            m_tasks->ShowPlan(nullptr);
        // The plan leaves the store before its entry leaves the list; the entry taken out is then
        // deleted here.
        Store().RemovePlan(planId);
        delete m_list->takeItem(row);
    }
    // The current entry's tasks, whichever entry that is now.
    slot_currentRowChanged(m_list->currentRow());
    // The argument is not read; the ticks are counted again over what is left.
    slot_onListItemCheckChange(nullptr);
    slot_save();
    emit sig_updatecmb();
}

void CTourTaskWidget::slot_onListItemCheckChange(QListWidgetItem*)
{
    int ticked = 0;
    for (int row = 0; row < m_list->count(); ++row)
        ticked += m_list->item(row)->checkState() == Qt::Checked ? 1 : 0;
    // Zero is tested first, so an empty list shows Unchecked, never Checked; 2 of 5 ticked shows
    // partial.
    if (ticked == 0)
        m_checkAll->setCheckState(Qt::Unchecked);
    else if (ticked == m_list->count())
        m_checkAll->setCheckState(Qt::Checked);
    else
        m_checkAll->setCheckState(Qt::PartiallyChecked);
}

void CTourTaskWidget::slot_currentRowChanged(int row)
{
    // Row -1 (no current entry) gives a null item, an empty title and ShowPlan(nullptr), which
    // clears the tiles.
    QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    XMLPlan* plan = PlanOf(item);
    m_labTitle->setText(item ? item->text() : QString());
    m_tasks->ShowPlan(plan);
}

void CTourTaskWidget::closeEditor(QListWidgetItem*)
{
    QListWidgetItem* current = m_list->currentItem();
    XMLPlan* plan = PlanOf(current);
    if (!plan)
        return;
    // The edited text is cut to what the record holds before it is stored.
    plan->strName = TourTaskRules::FitName(current->text());
    // A name cut to what the record holds is shown as stored.
    const QString stored = TourTaskRules::NameText(plan->strName);
    if (current->text() != stored) {
        // Blocked so that setText does not emit itemChanged and run this method again.
        const QSignalBlocker blocker(m_list);
        current->setText(stored);
    }
    m_labTitle->setText(stored);
    slot_save();
    emit sig_updatecmb();
}

void CTourTaskWidget::slot_save()
{
    const int saved = Store().Save();
    if (saved == kStoreOk)
        return;
    if (saved == kStoreNoRight) {
        CInformation box(this);
        box.setText(Translate(UserRights::NoChangeRightKey()));
        box.exec();
        return;
    }
    // Every edit saves: the operator hears once for each spell in which the file cannot be written
    // (a file kept for being damaged is not written at all, and was told at its load).
    const QString path = CDataManager::GetInstance()->strDataPath + QStringLiteral("/MonitorScheme.xml");
    // The box is shown only when ClaimNotice grants it; otherwise this failure stays silent.
    if (!UnwrittenFiles::Instance()->ClaimNotice(path))
        return;
    CInformation box(this);
    box.setText(Translate(TEXT_KEY("TourTask.The tour plans could not be written to MonitorScheme.xml (%1). "
                                   "The change is kept and written as soon as possible."))
                    .arg(LastStoreError()));
    box.exec();
}

void CTourTaskWidget::slot_updateCmbTourPlan()
{
    // With no live service there is nothing to reload.
    if (LiveService* live = LiveService::Instance())
        live->updateCmbTourPlan();
}
