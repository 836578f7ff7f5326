#pragma once
// The alarm linkage configuration page (tab type 14): for each alarm source (a video channel, an alarm
// input or a whole device, chosen in the page's device tree) and each alarm type of that source, it
// sets whether an alarm opens the linked video, shows the e-map, takes snapshots, plays the sound and
// records; which channels the alarm video pop-up shows in which panes (the Link Video tab); and the
// weekly armed periods (the Defence Time tab). Edits go into a working copy of the source's linkage
// (LinkageEditor) and reach the alarm-link store and alarmlink.xml only on "Save". Choosing another
// source drops them, after the operator agreed when there are any.
//
// The page's tree drags its channels onto the Link Video tab's panes, like every device tree of the
// program, so a target is added in one window. A press in the tree makes an item current before it is
// known whether a drag follows: the page takes the new source when the press ends without a drag, and
// a drag keeps the source being edited (the tree shows it again afterwards).
//
// While the chosen source's device is away (it left the tree at its logout, and comes back chosen again
// at its login) the linkage is read-only under a line that says so: the stored one, or, where the
// operator changed it and has not saved, the changes, which the line says are not saved. They stay,
// and the source is editable again with them once its device is back, whichever way it is shown again
// (chosen again by the tree, clicked, or still shown when the device logs in). While
// alarmlink.xml could not be read at start (kept as it is, nothing saved over it), the page shows no
// switches or tabs, only a line saying the stored linkage could not be read (it would show "off"),
// that every alarm is listed without its linked actions meanwhile (CAlarmHandle), and that mending the
// file and restarting the program brings the linkage back.
//
// The page registry creates the page once, without a parent, and keeps it to the end of the program.
// Threads: GUI thread only. The store is changed under the data manager's alarm-link lock
// (LinkageRules.h); the tab widgets point into the working copy, never into the store.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "LinkTargetRules.h"
#include "LinkageRules.h"

class CDefenceTimeWidget;
class CLoginDeviceTree;
class CPaneron;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;

class CEventCfg : public QWidget {
    Q_OBJECT
public:
    explicit CEventCfg(QWidget* parent = nullptr);
    ~CEventCfg() override;

    // A question to the operator: the language key of the text; true to go on. The default asks with
    // a CInformation box with Cancel shown; tests replace it.
    using AskFn = std::function<bool(const char* key)>;
    void SetAskHook(AskFn ask) { m_ask = std::move(ask); }

    // The target table's rows (Link Video tab): each is the LinkTargetTable row of the same index.
    void AddLinkRow(const AlarmLinkTarget& target);
    void RemoveLinkRow(int row);
    int FindRowByWindow(int pane) const;

    // What the tests and the screen checks read.
    const LinkageEditor& Editor() const { return m_editor; }
    const LinkTargetTable& Targets() const { return m_targets; }
    CLoginDeviceTree* DeviceTree() const { return m_tree; }
    QListWidget* TypeList() const { return m_typeList; }
    QTabWidget* Tabs() const { return m_tabs; }
    QTableWidget* TargetTable() const { return m_table; }
    CPaneron* Preview() const { return m_preview; }
    QCheckBox* RecordSwitch() const { return m_record; }
    QComboBox* RecordTimeList() const { return m_recordTime; }
    CDefenceTimeWidget* DefenceTab() const { return m_defence; }
    // The mark button of a row of the type list.
    QPushButton* RowMark(int row) const;
    // How the chosen source's linkage is shown: editable; read-only, its device away (the working
    // copy: the stored linkage, or the unsaved changes); unreadable (alarmlink.xml damaged). The line
    // over the tabs says why when not editable.
    enum class LinkageView { Editing, DeviceAway, Unreadable };
    LinkageView View() const { return m_view; }
    QLabel* StateLine() const { return m_stateLine; }

public slots:
    void slot_disable();
    void slot_currentCHNNL(int devId, int channel, int kind);
    void slot_currentRowChanged(int row);
    void slot_btnOpenclick();
    void slot_btnEmapclick();
    void slot_btnPictureclick();
    void slot_btnSoundclick();
    void slot_btnSaveclick();
    // Link Video tab.
    void slot_DragEvent(QTreeWidgetItem* item, int pane);
    void slot_ChangeWnd(int paneA, int paneB);
    void slot_wndNumberChanged(int count);
    void slot_itemChange(QTableWidgetItem* cell);
    void slot_currentItemChanged(QTableWidgetItem* current, QTableWidgetItem* previous);
    void slot_btnDeleteclick();
    void slot_cbkStatechange(int state);
    void slot_cmbcurrentChanged(int index);

private:
    void BuildForm();
    QWidget* BuildNotifyTab();
    QWidget* BuildLinkVideoTab();
    void ConnectSlots();
    void ConnectLinkVideo();
    // Fills the type list with the types of a source kind (all eight for any other).
    void FillTypeList(int kind);
    void RefreshMarks();
    void SetMark(int row, bool shown);
    // The Link Video tab from the current item: pane count, record switch and time, target rows.
    void FillLinkVideo();
    // The table and the pane overlays from the target rows.
    void ShowTargetRows();
    // Binds the Defence Time tab to the item's schedule (unbinds it for null).
    void BindDefenceWeek(AlarmLinkItem* item);
    // Whether the Link Video tab's slots may write: a source is chosen and the right column is enabled.
    bool CanEditItem() const;
    // The source the tree asked for last (m_pending), taken when nothing unsaved is in the way or the
    // operator agreed to drop it; otherwise the tree shows the edited source again.
    void TakePendingSource();
    // TakePendingSource now, or from the event loop when it may ask a question.
    void TakePendingSoon();
    // A mouse button went down on the tree and is still held (a drag may follow), or a drag from the
    // tree has just ended.
    bool TreePressed() const;
    // Makes (devId, channel, kind) the source: the lists, the switches and the tabs show its linkage.
    void ChooseSource(int devId, int channel, int kind);
    // The tree's current item becomes the edited source's item (none before a source), quietly.
    void ShowSourceInTree();
    bool Ask(const char* key) const;
    // Shows the chosen source's linkage as view: enables or shows the switches, the tabs' contents and
    // the save, and the line that says why.
    void ShowAs(LinkageView view);
    // The view the chosen source's linkage takes now: unreadable while alarmlink.xml is, read-only
    // while its device is away, else editable.
    LinkageView SourceView() const;
    // Enables the lists and the right-hand column and shows the chosen source's linkage as SourceView.
    void ShowSource();
    // The device of the source shown logged out; the tree has taken its item out.
    void SourceDeviceAway();
    // A device logged in; the tree shows it again.
    void DeviceBack(int devId);

    bool eventFilter(QObject* watched, QEvent* event) override;

    LinkageEditor m_editor;
    LinkTargetTable m_targets;
    bool m_showingRows = false;
    struct SourceChoice {
        int devId = 0;
        int channel = 0;
        int kind = 0;
    };
    std::optional<SourceChoice> m_pending;
    bool m_treePressed = false; // a mouse button is held down on the tree
    bool m_dragEnding = false;  // a drag from the tree ended; the tree finishes the mouse move
    AskFn m_ask;
    LinkageView m_view = LinkageView::Editing;
    bool m_sourceGoing = false; // the shown source's device is logging out (the tree not yet told)
    bool m_sourceAway = false;  // the source's device logged out and has not logged in since

    CLoginDeviceTree* m_tree = nullptr;
    QWidget* m_listWnd = nullptr;
    QWidget* m_eventWnd = nullptr;
    QListWidget* m_typeList = nullptr;
    QLabel* m_typeLabel = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnEmap = nullptr;
    QPushButton* m_btnPicture = nullptr;
    QPushButton* m_btnSound = nullptr;
    QPushButton* m_btnSave = nullptr;
    QLabel* m_stateLine = nullptr;
    QTabWidget* m_tabs = nullptr;
    CDefenceTimeWidget* m_defence = nullptr;
    CPaneron* m_preview = nullptr;
    QCheckBox* m_record = nullptr;
    QComboBox* m_recordTime = nullptr;
    QTableWidget* m_table = nullptr;
};
