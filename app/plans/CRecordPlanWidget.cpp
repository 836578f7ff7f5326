/*
 * Builds the record-plan page and drives its Run button and its unsaved-change questions. The
 * constructor lays out a left column (run state with switch, two navigation buttons) beside a
 * two-page stack, then routes both views' sig_save() to slot_save. slot_save offers the restart
 * unless AskToSave is saving: AskToSave sets m_quietSave around the views' saves and counts their
 * sig_save() in m_quietSaves, so that it alone decides whether a restart is offered. The label and
 * the switch are set from the application context's backup state, never from the click itself.
 */
#include "CRecordPlanWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "BackupState.h"
#include "CAppContext.h"
#include "CChannelWidget.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CRecordIndex.h"
#include "CRecordTimeWidget.h"
#include "SkinStyleSheet.h"

namespace {

// The restart command among the main window's backup-progress types.
constexpr int kRestartBackup = 4;

// A checkable left-column button whose icon comes from the current skin folder. No button group
// joins the two: slot_tabclick keeps exactly one of them checked.
CIconButton* NavButton(QWidget* parent, const char* name, const char* strip, const char* text)
{
    auto* button = new CIconButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(45);
    button->setCheckable(true);
    button->setIconSize(QSize(26, 26));
    button->setIconPath(CAppContext::GetInstance()->strSkinPath + QLatin1String(strip));
    button->setText(Translate(text));
    return button;
}

} // namespace

// Not started, paused and any unknown value all take the default key. Each stop reason has a key
// of its own. ReserveRunStateRoom measures the text of every state listed here.
const char* CRecordPlanWidget::RunStateKey(int state)
{
    switch (state) {
    case kBackupStateRecording:
        return TEXT_KEY("RecordPlan.Running");
    case kBackupStateNoSpace:
        return TEXT_KEY("RecordPlan.Stopped: disk full");
    case kBackupStateNoChannel:
        return TEXT_KEY("RecordPlan.Stopped: no channel to record");
    case kBackupStateEmptyWeek:
        return TEXT_KEY("RecordPlan.Stopped: the weekly plan is empty");
    case kBackupStateNoFolder:
        return TEXT_KEY("RecordPlan.Stopped: no writable recording folder");
    default:
        return TEXT_KEY("RecordPlan.Stop");
    }
}

CRecordPlanWidget::CRecordPlanWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRecordPlanWidget"));
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/RecordPlansheet.qss")));
    BuildForm();
    // Starts on channel management; slot_ChangeBackUpBtn then fills the label and the switch from
    // the current backup state before any state signal arrives.
    m_btnChannelManagement->setChecked(true);
    m_stack->setCurrentIndex(0);
    slot_ChangeBackUpBtn();

    connect(m_btnRun, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnRunclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnSaveclick);
    connect(m_btnChannelManagement, &QPushButton::clicked, this, &CRecordPlanWidget::slot_tabclick);
    connect(m_btnRecordPlan, &QPushButton::clicked, this, &CRecordPlanWidget::slot_tabclick);
    connect(m_tree, &CLoginDeviceTree::sig_ChannelDouble, this, &CRecordPlanWidget::slot_ChannelDouble);
    connect(m_time, &CRecordTimeWidget::sig_save, this, &CRecordPlanWidget::slot_save);
    connect(m_channels, &CChannelWidget::sig_save, this, &CRecordPlanWidget::slot_save);
}

void CRecordPlanWidget::BuildForm()
{
    resize(783, 544);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_tabWidget = new QWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("TabWidget"));
    m_tabWidget->setMinimumWidth(180);
    auto* left = new QVBoxLayout(m_tabWidget);
    left->setSpacing(0);
    left->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(m_tabWidget);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setMinimumHeight(45);
    auto* run = new QHBoxLayout(m_frame);
    m_labRun = new QLabel(m_frame);
    m_labRun->setObjectName(QStringLiteral("labRun"));
    m_labRun->setWordWrap(true); // a longer state or translation takes a second line, never cut
    m_btnRun = new QPushButton(m_frame);
    m_btnRun->setObjectName(QStringLiteral("btnRun"));
    m_btnRun->setFixedSize(36, 18);
    m_btnRun->setCheckable(true);
    run->addWidget(m_labRun, 1);
    run->addWidget(m_btnRun);
    left->addWidget(m_frame);
    m_btnChannelManagement = NavButton(m_tabWidget, "btnChannelManagement", "/RecordPlan/channelmgr.png",
                                       TEXT_KEY("RecordPlan.Channel Management"));
    m_btnRecordPlan = NavButton(m_tabWidget, "btnRecordPlan", "/RecordPlan/record_plan.png",
                                TEXT_KEY("RecordPlan.Record Plan"));
    left->addWidget(m_btnChannelManagement);
    left->addWidget(m_btnRecordPlan);
    left->addStretch();
    outer->addWidget(m_tabWidget);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("page"));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CLoginDeviceTree(page, false);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setFixedWidth(210);
    m_tree->setTreeDragEnabled(true);
    pageLayout->addWidget(m_tree);
    auto* right = new QVBoxLayout;
    // The tiles scroll when there are more than fit.
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("channelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent: setWidget below gives the scroll area ownership of it.
    m_channels = new CChannelWidget;
    scroll->setWidget(m_channels);
    right->addWidget(scroll, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_btnSave = new QPushButton(Translate("RecordPlan.Save"), page);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setMinimumSize(75, 23);
    saveRow->addWidget(m_btnSave);
    saveRow->setContentsMargins(0, 6, 11, 11);
    right->addLayout(saveRow);
    pageLayout->addLayout(right, 1);
    m_stack->addWidget(page);

    auto* page2 = new QWidget(m_stack);
    page2->setObjectName(QStringLiteral("page_2"));
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    m_time = new CRecordTimeWidget(page2);
    m_time->setObjectName(QStringLiteral("TimeWidget"));
    page2Layout->addWidget(m_time);
    m_stack->addWidget(page2);
    outer->addWidget(m_stack, 1);
}

void CRecordPlanWidget::slot_tabclick()
{
    // Clicking a checkable button toggles only that button, so both are cleared first and the
    // clicked one is set again. This also keeps a second click on the current tab from unchecking
    // it.
    m_btnChannelManagement->setChecked(false);
    m_btnRecordPlan->setChecked(false);
    auto* clicked = qobject_cast<CIconButton*>(sender());
    // No CIconButton sender, as in a direct call, falls back to channel management, page 0.
    if (!clicked)
        clicked = m_btnChannelManagement;
    clicked->setChecked(true);
    m_stack->setCurrentIndex(clicked == m_btnRecordPlan ? 1 : 0);
}

void CRecordPlanWidget::slot_ChannelDouble(int devId, int channelNo)
{
    m_channels->AddChannel(devId, channelNo);
}

void CRecordPlanWidget::slot_btnSaveclick()
{
    m_channels->SaveChannels();
}

void CRecordPlanWidget::slot_save()
{
    // Saved for a run, a leave or the program's end: the caller decides on the restart.
    if (m_quietSave)
        ++m_quietSaves;
    else
        OfferRestart();
    // The log entry is written for every save, quiet or not.
    CRecordIndex::PostOperationLog(Translate("RecordPlan.Edit backup configure!"));
}

void CRecordPlanWidget::OfferRestart()
{
    CInformation box;
    box.showCancel();
    box.setText(Translate("RecordPlan.Restart the backup progress to use the configure?"));
    // Only a result of 1 counts as yes; any other result emits nothing.
    if (box.exec() == 1)
        emit sig_SendBackUpProgressInfo(kRestartBackup);
}

bool CRecordPlanWidget::HasUnsavedChanges() const
{
    return m_channels->HasUnsavedChanges() || m_time->HasUnsavedChanges();
}

bool CRecordPlanWidget::AskToSave(AskFor why)
{
    // Both flags are taken before the box opens, so that only the views that were changed are
    // reloaded or saved afterwards.
    const bool channels = m_channels->HasUnsavedChanges();
    const bool week = m_time->HasUnsavedChanges();
    // Nothing to save: no question is shown, and the caller sees false.
    if (!channels && !week)
        return false;
    CInformation box;
    box.showCancel();
    box.setGrowsToText(true);
    box.setText(
        why == AskFor::Run
            ? Translate(TEXT_KEY("RecordPlan.The channels or the record plan are changed but not saved; "
                                 "the backup records what is saved. Save the changes now?"))
            : Translate(TEXT_KEY("RecordPlan.The channels or the record plan are changed but not "
                                 "saved. Save the changes now?")));
    // Any answer but 1 declines. For Run the changes stay on the page and the run uses what was
    // saved; for Leave and End the changed views read their stores again.
    if (box.exec() != 1) {
        if (why != AskFor::Run) {
            // Dropped: the page shows what is saved again.
            if (channels)
                m_channels->LoadChannels();
            if (week)
                m_time->LoadPlan();
        }
        return false;
    }
    // A save that is refused or fails says so itself and keeps the change on the page.
    m_quietSave = true;
    m_quietSaves = 0;
    if (channels)
        m_channels->SaveChannels();
    if (week)
        m_time->slot_btnSaveclick();
    m_quietSave = false;
    // saved is true when at least one view emitted sig_save() during the quiet save. Example: only
    // the weekly plan changed and its write fails, so it emits nothing; m_quietSaves stays 0,
    // saved is false, and no restart is offered.
    const bool saved = m_quietSaves > 0;
    // Only Leave offers the restart here. Run lets slot_btnRunclick choose the command itself, and
    // End asks nothing more.
    if (saved && why == AskFor::Leave)
        OfferRestart();
    return saved;
}

void CRecordPlanWidget::AskToSaveChanges()
{
    // The result is not needed here, because no restart question follows at the program's end.
    AskToSave(AskFor::End);
}

void CRecordPlanWidget::showEvent(QShowEvent* event)
{
    // The room is reserved on the first show only, once the skin style sheet can polish the
    // widgets; later shows keep the fixed sizes.
    if (!m_runStateRoomReserved) {
        m_runStateRoomReserved = true;
        ReserveRunStateRoom();
    }
    QWidget::showEvent(event);
}

void CRecordPlanWidget::ReserveRunStateRoom()
{
    // Measured with the skin's fonts: the style sheets apply when the widgets are polished.
    m_tabWidget->ensurePolished();
    // Every child is polished too, so that the label's font from the style sheet counts in
    // sizeHint().
    for (QWidget* w : m_tabWidget->findChildren<QWidget*>())
        w->ensurePolished();
    const QString shown = m_labRun->text();
    // The search starts from the minimums set in BuildForm (a width of 180, a height of 45).
    // Example: if the longest translated state needs a 212-pixel column, the width ends at 212; if
    // every state fits in 180, it stays 180.
    int width = m_tabWidget->minimumWidth(), height = m_frame->minimumHeight();
    for (const int state : {kBackupStateNone, kBackupStateRecording, kBackupStatePaused, kBackupStateNoSpace,
                            kBackupStateNoChannel, kBackupStateEmptyWeek, kBackupStateNoFolder}) {
        m_labRun->setText(Translate(RunStateKey(state)));
        // Both layouts are invalidated so that the next sizeHint() reflects the new text rather
        // than a cached size.
        m_frame->layout()->invalidate();
        m_tabWidget->layout()->invalidate();
        width = std::max(width, m_tabWidget->sizeHint().width());
        height = std::max(height, m_frame->sizeHint().height());
    }
    // The current state's text is put back, so measuring leaves no trace on the page.
    m_labRun->setText(shown);
    m_tabWidget->setFixedWidth(width);
    m_frame->setFixedHeight(height);
}

void CRecordPlanWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its pages too (spontaneously): that leaves nothing.
    if (event->spontaneous() || !HasUnsavedChanges())
        return;
    // Asked once the tab change is done; a page moved into another window is shown there again by
    // then and stays as it is.
    QTimer::singleShot(0, this, [this] {
        // Still hidden after the event loop turn means the page was really left.
        if (!isVisible())
            AskToSave(AskFor::Leave);
    });
}

void CRecordPlanWidget::slot_btnRunclick()
{
    // The state is read before any command, so the switch below acts on the state the user saw
    // when clicking.
    const int state = CAppContext::GetInstance()->GetRunState().nBackupState;
    // Qt toggled the check mark before this slot: the switch shows the state, not the click, while the
    // question below is open (on only once the run has started).
    slot_ChangeBackUpBtn();
    // A click that starts a run records what is saved: unsaved picks are asked about first.
    const bool saved = state != kBackupStateRecording && AskToSave(AskFor::Run);
    switch (state) {
    case kBackupStateNone:
        emit sig_StartBackUpProcess(true);
        break;
    case kBackupStateRecording:
        emit sig_SendBackUpPause();
        break;
    case kBackupStatePaused:
    case kBackupStateNoSpace: // try again: the helper records if there is room now
        if (saved)
            emit sig_SendBackUpProgressInfo(kRestartBackup); // reads the plan just saved
        else
            emit sig_SendBackUpStart();
        break;
    case kBackupStateNoChannel: // the helper reads the plan and the folder again: they may be mended
    case kBackupStateEmptyWeek:
    case kBackupStateNoFolder:
        // These three states restart the helper whether or not anything was saved.
        emit sig_SendBackUpProgressInfo(kRestartBackup);
        break;
    // Any other state sends no command; only the switch is reset below.
    default:
        break;
    }
    // The state decides the switch (again at once when nothing is connected).
    slot_ChangeBackUpBtn();
}

void CRecordPlanWidget::slot_ChangeBackUpBtn()
{
    const int state = CAppContext::GetInstance()->GetRunState().nBackupState;
    // Checked only while recording: paused and every stopped state show the switch off, with their
    // reason in the label.
    m_btnRun->setChecked(state == kBackupStateRecording);
    m_labRun->setText(Translate(RunStateKey(state)));
}
