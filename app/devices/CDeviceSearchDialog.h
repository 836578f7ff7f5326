#pragma once
// The LAN search dialog: searches the local network for devices through the configuration module,
// lists those found that are not in the device list, adds the ticked ones in one go and changes the
// network settings of one found device.
//
// Open() is how the device list page shows it: a child of the page, 717 x 455, modal, shown without
// waiting; it is deleted when it closes (Cancel, the title bar's close button, Escape), so every
// dialog hears the configuration service's answers only while it is open.
//
// Search: notification 278 for the chosen family (16 all); while the announced answers come, the
// dialog's controls are disabled and the busy indicator turns, except Cancel, which closes the dialog
// at any time. The answers' rows come from the data manager's search table. When an announced answer
// has not come after searchTimeout(), the dialog stops waiting and is usable again; answers that come
// later still add their rows. Refresh searches again without disabling anything.
//
// Add: asks for user name, password and group (CDeviceLogindialog), stores every ticked device through
// the main frame's add, logs each one and emits sig_devicesAdded when at least one was stored.
// Modify: the network change of the current row (CDeviceModifyDialog, request 275); its answer updates
// the row and the stored result. Answers to requests this dialog did not send are ignored.
//
// GUI thread only.
#include <QTimer>
#include <vector>

#include "CTitleDialog.h"
#include "DeviceSearchRules.h"
#include "MsgPayloads.h"

class CCheckBoxHeaderView;
class CIPLineEdit;
class CPortTable;
class CWaitingDialog;
class QComboBox;
class QLabel;
class QPushButton;

class CDeviceSearchDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceSearchDialog(QWidget* parent = nullptr);
    ~CDeviceSearchDialog() override;

    // Builds the dialog as a child of page, sizes it, makes it modal and shows it; returns at once.
    static CDeviceSearchDialog* Open(QWidget* page);

    void setSearchTimeout(int ms) { m_searchTimer.setInterval(ms); }
    int searchTimeout() const { return m_searchTimer.interval(); }
    bool isSearching() const { return m_searching; }

signals:
    // At least one device of a bulk add was stored: the device list refreshes its table.
    void sig_devicesAdded();

public slots:
    void btnSerch_click();
    void btnRefresh_click();
    void btnModify_click();
    void btnAdd_click();
    void btnCancel_click();
    void slot_searchResult(SearchResultNotice notice);
    void slot_setHeardCheck(int row, int column);
    void slot_ChangeDevInfoResult(NetSettingsAnswer answer);
    void slot_ChangeOverNetDevInfoResult(LanNetSettingsAnswer answer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartSearch();
    void ReadSelectedModel();
    void ClearResults();
    void ShowResultGroup(int family);
    void FillResultGroup(int family);
    void AddTickedDevices();
    // Disables every control but Cancel and turns the indicator (true), or the reverse.
    void SetSearching(bool searching);
    // Takes the pending change of row and old address; false when this dialog sent none such.
    bool TakePendingChange(int row, const QString& oldAddress);
    void UpdateCount();

    QComboBox* m_cmbDeviceModel = nullptr;
    CIPLineEdit* m_lineIPstart = nullptr;
    CIPLineEdit* m_lineIPend = nullptr;
    QPushButton* m_btnSerch = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnModify = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_labnum = nullptr;
    CPortTable* m_table = nullptr;
    CCheckBoxHeaderView* m_header = nullptr;
    CWaitingDialog* m_waiting = nullptr;

    int m_family = DeviceSearchRules::kAllFamilies;
    DeviceSearchRules::SearchProgress m_progress;
    bool m_searching = false;
    QTimer m_searchTimer;
    struct PendingChange {
        int row;
        QString oldAddress;
    };
    std::vector<PendingChange> m_pendingChanges;
};
