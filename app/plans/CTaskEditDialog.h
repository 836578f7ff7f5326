#pragma once
// The task edit dialog: a tour task's name, task time, split and, per window, the ordered channels the
// tour cycles there with their stay times and streams. Channels are dragged from the device tree onto
// the panes of a tour video window (75 panes); the table below shows the active pane's window and is
// written back into the task whenever another pane becomes active, a pane is dragged onto another, or
// OK is pressed. Only panes below the task's window count hold windows: drops, swaps and tables of
// other panes are ignored.
//
// Use: SetTask with the record to edit (the caller keeps it; pass a working copy of a stored task, since
// the windows are written before OK), exec(); 1 only through OK after the checks. Name and time are
// written by OK only; a name the record cannot hold (over 50 characters or 63 bytes of UTF-8) is
// refused with "TourTask.Task Name too long!". Times count at most a day.
//
// GUI thread only.
#include "CTitleDialog.h"

class CLoginDeviceTree;
class CPaneron;
class CPortTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class XMLTask;
class XMLWindow;

class CTaskEditDialog : public CTitleDialog {
    Q_OBJECT
public:
    // Table columns.
    enum Column { kColNo = 0, kColDevice, kColChannel, kColStay, kColStream, kColOperation, kColumns };

    explicit CTaskEditDialog(QWidget* parent = nullptr);
    ~CTaskEditDialog() override;

    void SetTask(XMLTask* task);
    XMLTask* GetTask() const { return m_task; }

    // Moves a table row (items and operation buttons) from one row to another and selects it.
    void MoveRow(int from, int to);

    // The form, for the page's tests.
    CPaneron* Paneron() const { return m_paneron; }
    CPortTable* Table() const { return m_table; }
    CLoginDeviceTree* Tree() const { return m_tree; }
    QLineEdit* TaskName() const { return m_lineTaskName; }
    QLineEdit* TaskTime() const { return m_lineTaskTime; }
    QLineEdit* StayTime() const { return m_lineStayTime; }
    QComboBox* StreamType() const { return m_cmbStreamType; }

public slots:
    void slot_wndNumberChanged(int count);
    void slot_updateTable();
    void slot_saveTable(int pane);
    void slot_DragEvent(QTreeWidgetItem* item, int pane);
    void slot_btnOkclick();
    void slot_btnCancelclick();
    void slot_ChangeWnd(int source, int target);
    void btnup_click();
    void btndown_click();
    void btnDelete_click();

private:
    void BuildForm();
    // The window of a pane that the task holds: null beyond the window count.
    XMLWindow* WindowOf(int pane) const;
    void AppendRow(int devId, const QString& deviceName, int channel, const QString& stay, int stream);
    int RowOfButton(QObject* button) const;
    void RefreshCounts();
    void RefreshView();
    void ShowMessage(const char* key);
    // The move-up, move-down and delete buttons of a row.
    QWidget* MakeOperationCell();

    CPaneron* m_paneron = nullptr;
    XMLTask* m_task = nullptr;
    bool m_settingTask = false; // SetTask moves the active pane: no table is saved meanwhile
    CLoginDeviceTree* m_tree = nullptr;
    CPortTable* m_table = nullptr;
    QLabel* m_labTaskName = nullptr;
    QLabel* m_labTaskTime = nullptr;
    QLineEdit* m_lineTaskName = nullptr;
    QLineEdit* m_lineTaskTime = nullptr;
    QLabel* m_labStayTime = nullptr;
    QLabel* m_labStreamType = nullptr;
    QLineEdit* m_lineStayTime = nullptr;
    QComboBox* m_cmbStreamType = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
