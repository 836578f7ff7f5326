#pragma once
// The event list page (page type 5): every alarm the alarm filter logs while the program runs (one
// that begins and is armed by its linkage, or any that begins with Alarm/AcceptAll or while
// alarmlink.xml cannot be read; CAlarmHandle) and
// the user may hear of (UserRights::MayHearOfAlarm), one row each, newest on top. The operator marks alarms
// handled one by one (the row's done button) or all checked rows at once (the Handle button), and can freeze
// the list while reading it ("Stop Refresh"): alarms arriving meanwhile wait in pendingAlarms and are added,
// in arrival order, when the box is unchecked. The page stores nothing: handling changes the row and the
// application context's three counters (nEventCount: total, unhandled, handled), of which the page is the
// only writer.
//
// Rows come from the main window's alarm-log insert: it fills an entry of the context's event pool
// and announces its number (FatherTabWidget::sig_InsertAlarmInfo, emitted on the message-pump thread
// and connected to slot_InsertAlarmInfo by the page registry, so it arrives queued, in order). The
// page reads the entry back by its number and never returns it to the pool. After a row is added or
// handled the page emits sig_RefreshAlarmCount, which the page registry connects to the main window's
// badge refresh.
//
// A row's done cell (a widget with its button) is made when the row comes into view on the shown page
// and given back when it leaves the view: cell widgets and their style are most of a row's memory, the
// view moves every cell it holds at each insert, and a storm adds rows nobody scrolls to.
//
// A storm of alarms never holds the GUI thread: arriving rows go in at once while the current turn of
// the event loop has spent less than kInsertBudgetMs on them, and the rest wait in arrival order for
// the next turns (after the paints and input between them), each taking a batch in one table insert.
//
// Created once by the page registry without parent, when the main window is built; lives until the
// program ends. GUI thread only.
#include <QElapsedTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QWidget>

class CCheckBoxHeaderView;
class CPortTable;
class CTurePageWidget;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The page's form: every widget the page and its style sheet ("/logsheet.qss") address by name.
struct CEventWidgetClass {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QPushButton* btnHandel = nullptr;
    QLabel* labHandlenum = nullptr;
    QCheckBox* ckbStopRefresh = nullptr;
    CPortTable* tableEvent = nullptr;
    CTurePageWidget* widget = nullptr;

    void setupUi(QWidget* page);
};

class CEventWidget : public QWidget {
    Q_OBJECT
public:
    // The time a turn of the event loop spends on arriving rows before the rest waits for the next
    // turn: well under a frame, so the GUI stays responsive under any rate of alarms.
    static constexpr int kInsertBudgetMs = 20;

    explicit CEventWidget(QWidget* parent = nullptr);
    ~CEventWidget() override;

    // The form, for the page's own files and for tests.
    CEventWidgetClass ui;

    // Entry numbers received while "Stop Refresh" is checked, in arrival order.
    const QList<long>& pendingAlarms() const { return m_pendingAlarms; }
    // Entry numbers that arrived and wait for a turn of the event loop to be added, in arrival order.
    int waitingRows() const { return int(m_arriving.size()); }
    // The done button of a row (null outside the table); its cell is made when it has none yet.
    QPushButton* DoneButton(int row);
    // The row's handled flag (false outside the table).
    bool IsHandled(int row) const;

    // Adds the row of the pooled entry at the top and counts it; nothing for a number the pool does
    // not know or an entry whose device is no longer stored.
    void InsertAlarmRow(long entry);
    // The same for several entries in arrival order (the last ends on top), in one table insert.
    void InsertAlarmRows(const QList<long>& entries);
    // Marks the row handled (handler, time, remark read-only, done button off) and moves it from
    // unhandled to handled; false when it was handled before or is no row.
    bool HandleAlarmRow(int row);
    // Writes the totals line from the counters.
    void RefreshTotals();

signals:
    // The unhandled count changed: the main window's badge shows it again.
    void sig_RefreshAlarmCount();

public slots:
    void slot_InsertAlarmInfo(long entry);
    void slot_ckbStopChange(int state);
    void slot_btnHandelclick();
    void slot_btndoneclick();
    void slot_setHeardCheck(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ResizeColumns();
    // The row's done cell, made (enabled unless the row is handled) when it has none; null outside
    // the table.
    QWidget* MakeDoneCell(int row);
    // Makes the done cells of the rows in view and removes those of the rows out of view: a row's cell
    // widget and its style cost more than the rest of the row, so only the rows shown hold one.
    void MakeShownDoneCells();
    // Queues the entries behind those waiting, then adds what the turn's budget allows.
    void Arrive(QList<long> entries);
    // Adds waiting rows until the turn's budget is spent; the rest wait for the next turn.
    void AddWaitingRows();

    CCheckBoxHeaderView* m_header = nullptr;
    QList<long> m_pendingAlarms;
    QList<long> m_arriving;
    QList<QPersistentModelIndex> m_doneCells; // the cells of the done column that hold a widget
    QElapsedTimer m_turnClock;                // valid while the current turn of the event loop adds rows
    QTimer m_nextTurn{this}; // "eventRowTurn", zero-time: fires in the next turn, after the paints
};
