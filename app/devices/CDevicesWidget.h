#pragma once
// The device list page (page type 12): a tool bar (LAN search, add, delete the ticked rows, import,
// export, the listed and online counters) over one table with a row per device of the data manager:
// number and tick box, name, address, family, type, port, MAC or serial, group, login state and the
// row buttons (modify, configure, log in or out, delete).
//
// Rows keep only ids: column 1 the device id, column 7 the group id (item data, Qt::UserRole). Every
// action looks the device up in the data manager again and gives the record back afterwards. A row is
// found through the page's index of device ids to rows, checked against column 1 at each lookup and
// built again by a walk of the table after rows moved (a sort): the notices of a fleet logging in
// then cost a lookup each, not a walk of the table each.
//
// The page keeps its rows in step through the data notifier (DataNotifier.h): a changed device
// rewrites its row, a login or logout changes its state cell, buttons and the online counter; a
// changed or deleted group, a device added, deleted or moved to another group rebuilds the table
// (the rebuilds that follow an announcement are queued and merged, so a store that announces before
// it writes is read after it wrote).
//
// Device edits go through the main frame's port (IMainFrame: DelDevice, ShowRemoteConfigure); logins
// through the live-view handle (CRealPlayHandle); operation-log entries straight into the GUI message
// queue (CRecordIndex::PostOperationLog).
//
// Created once by the page registry without parent; lives until the program ends. GUI thread only.
#include <QIcon>
#include <QWidget>
#include <unordered_map>
#include <vector>

class CCheckBoxHeaderView;
class CDeviceImportProgress;
class DeviceListImport;
class CIconButton;
class CPortTable;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
struct DEVICE_INFO;

// The page's form: every widget the page and its style sheet ("/devicessheet.qss") address by name.
struct CDevicesWidgetClass {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CIconButton* btnAutoSearch = nullptr;
    CIconButton* btnAdd = nullptr;
    CIconButton* btnDelete = nullptr;
    CIconButton* btnImport = nullptr;
    CIconButton* btnBackup = nullptr;
    QLabel* AllCDevices = nullptr;
    QLabel* numAllCDevices = nullptr;
    QLabel* OnlineCDevices = nullptr;
    QLabel* numOnlineCDevices = nullptr;
    QWidget* widgetDevice = nullptr;
    QTabWidget* tabwidget = nullptr;
    QWidget* AllDevice = nullptr;
    CPortTable* tableAll = nullptr;
    QWidget* EncodeDevice = nullptr; // removed from the tab widget at construction, never filled
    CPortTable* tableEncode = nullptr;

    void setupUi(QWidget* page);
};

class CDevicesWidget : public QWidget {
    Q_OBJECT
public:
    // Table columns.
    enum Column {
        kColNumber = 0,
        kColName = 1,
        kColAddress = 2,
        kColModel = 3,
        kColType = 4,
        kColPort = 5,
        kColMac = 6,
        kColGroup = 7,
        kColState = 8,
        kColOperation = 9,
        kColumns = 10,
    };

    explicit CDevicesWidget(QWidget* parent = nullptr);
    ~CDevicesWidget() override;

    // The form, for the page's own files and for tests.
    CDevicesWidgetClass ui;

    // Rebuilds the table from the data manager (devices whose group exists) and sets both counters.
    void RefreshDeviceTable();

    // The row whose column 1 carries the device id, or -1.
    int FindDeviceRow(long devId) const;
    // Rows whose Config button is enabled (the device held a login handle when the row was drawn or
    // was reported logged in since); a button hidden for lack of rights still counts. Kept as the
    // rows change, not counted by a walk.
    int CountOnlineRows() const;
    // Tests only: the rows every page has read in walks of its table (to index its rows), since the
    // program started.
    static long long RowVisitsForTests();
    // The row's operation-widget buttons (null outside the table); the row's operation widget is
    // made when it has none yet.
    QPushButton* RowButton(int row, const char* objectName) const;

    // The export to a DeviceList file at path: every device of the data manager, passwords
    // enciphered. Shows the outcome in a message box; true when the file was written.
    bool ExportDevices(const QString& path);
    // Starts the import of the DeviceList file at path in the background (DeviceListImport) under a
    // progress dialog with Cancel, and returns at once; false while an import runs. Nothing is added
    // from a file that cannot be read (every row is read before the first is added); rows with a
    // number out of range are refused and named, devices the store refuses are skipped. The rows of
    // the devices added join the table batch by batch; the outcome is shown in a message box at the
    // end, then importFinished(added).
    bool StartImport(const QString& path);
    bool IsImporting() const;
    // StartImport, then waits with the event loop running until the import ended (message box
    // answered): the number of devices added.
    int ImportDevices(const QString& path);

signals:
    void importFinished(int added);

public slots:
    void btnAutoSearch_click();
    void btnAdd_click();
    void btnDelete_click();
    void btnLogInOrOut_click();
    void btnCheckDelete_click();
    void btnImport_click();
    void btnBackup_click();
    void slot_HeardCheck(bool checked);
    void DeleteRow(int row);
    void btnModify_click();
    void btnConfig_click();
    void slot_setHeardCheck(int row, int column);
    void slot_UpdateDevice(long devId);
    void slot_LonginDevice(long devId);
    void slot_LongoutDevice(long devId, long groupId);
    void slot_EditGroupOrg(long groupId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The table's visible area changes size after the page's own resize: the columns follow it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InsertDeviceRow(int row, const DEVICE_INFO& device, const QString& groupName);
    // A row's operation widget (its four buttons, some 70 kB of styled widgets) is made only when the
    // row comes into view or a caller asks for a button, so that a list of thousands of devices
    // costs its table items, not thousands of widgets. The row's online state is kept in its state
    // cell (Qt::UserRole) and given to the buttons when they are made.
    QWidget* EnsureRowWidget(int row) const;
    // Makes the operation widgets of the rows in view (and a few beyond), after the current event.
    void ScheduleRowWidgets();
    void MakeShownRowWidgets();
    // The row's button when its operation widget has been made, else null.
    QPushButton* MadeRowButton(int row, const char* objectName) const;
    bool RowOnline(int row) const;
    // The state column's online (true) and offline pictures, shared by every row.
    const QIcon& StateIcon(bool online);
    // Rewrites columns 1 to 8 and the row buttons' states from the record.
    void FillDeviceRow(int row, const DEVICE_INFO& device, const QString& groupName);
    void SetRowOnline(int row, bool online);
    // Keeps the row's online state in its state cell (Qt::UserRole) and the count of online rows.
    void SetRowOnlineFlag(int row, bool online);
    // The state cell of a row: text (and tool tip) and icon.
    void SetStateCell(int row, const QString& text, bool online);
    // What the state column needs to show its longest text with its icon; 0 without rows. Measured
    // over the column after a rebuild, a resize or a new font, then widened by the cells that change.
    int StateColumnWidth();
    // Widens what the state column needs to the row's state cell as it shows now: true when it grew.
    bool FitStateCell(int row);
    // The device ids of the rows, by a walk of the table.
    void IndexRows() const;
    void ClearDeviceTable();
    void ResizeColumns();
    void UpdateOnlineCounter();
    // The row of the row button that sent the current signal (the row whose operation widget holds
    // it), or the current row when no button sent it; selected; -1 when there is none.
    int SenderRow();
    // The device id kept in column 1 of the row; 0 when the cell is missing.
    int RowDeviceId(int row) const;
    // Queues one RefreshDeviceTable for after the current event (merged with others queued before it).
    void ScheduleRefresh();
    void ConnectNotifier();
    // A message box without Cancel; with the information sign when it tells a result that went as
    // asked (succeeded), else with the warning sign.
    void ShowMessage(const QString& text, bool succeeded = false);

    // The import's steps: rows for the devices its batches added, and its outcome.
    void AppendAddedRows();
    void FinishImport();

    CCheckBoxHeaderView* m_header = nullptr;
    bool m_refreshQueued = false;
    bool m_rowWidgetsQueued = false;
    QIcon m_stateIcons[2]; // online, offline; made at first use
    DeviceListImport* m_import = nullptr;
    CDeviceImportProgress* m_importProgress = nullptr;
    std::vector<int> m_importedIds; // announced during the current batch, rows not yet made
    // The row of each device the table shows; stale after rows moved or went (a sort, a removal).
    mutable std::unordered_map<int, int> m_deviceRows;
    mutable bool m_deviceRowsStale = false;
    int m_onlineRows = 0;  // rows whose state cell says online
    int m_stateWidth = -1; // what the state column needs; -1: to be measured over the column
};
