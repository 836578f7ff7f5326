#pragma once
// The dialog in which the operator enters one device by hand (add mode) or changes the name, user
// name and password of a stored device (modify mode). The checks, what is stored and the
// operation-log entry are DeviceAddRules; the dialog shows the form, the refusals in the red hint
// line under the field concerned (one at a time; the form keeps its input) and, after an add, the
// success notice (CHintDialog). The device list follows an add through the data notifier's
// sig_DeviceAdded, which the main window's device edits announce.
//
// Inputs stop at the byte length of the record field they fill (DeviceAddRules::k*Bytes): a typed
// character that would not fit is dropped, pasted text is cut at the last whole character that fits.
//
// Callers build it on the stack, call InitDialog once, resize it (the device list: 468 x 387) and run
// exec(). "Add" (or "Save" in modify mode) closes the dialog after a stored change; "Save and
// Continue" (add mode only) empties the form for the next device. The record given to InitDialog is
// copied; the caller keeps and releases its own reference.
//
// GUI thread only.
#include "CTitleDialog.h"
#include "DeviceRecords.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDeviceAddDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceAddDialog(QWidget* parent = nullptr);
    ~CDeviceAddDialog() override;

    // The group list is the group rootGroupId and its descendants. Null device: add mode; else
    // modify mode for that device, with only name, user name and password editable.
    void InitDialog(int rootGroupId, const DEVICE_INFO* device);
    bool IsModifyMode() const { return m_modify; }

public slots:
    // Both "Add" ("Save") and "Save and Continue": checks and stores the form.
    void slo_AddDevice();
    void btnCancel_click();
    // A method was chosen: the port row, the address label and the model follow; the inputs reset.
    void slo_cmbMethod_changed(int index);

private:
    void BuildForm();
    void FillLists();
    // Appends the group and, depth first, its descendants (each group before its children).
    void AddGroupItems(int groupId, QComboBox* combo, bool clearFirst);
    // Hides the four hints, then shows hint n (1 name, 2 address, 3 port, 4 user name; 0 none).
    void ShowHint(int n);
    // Empties name and address, selects the first group, puts the Config.ini defaults into port,
    // user name and password and hides the hints.
    void ResetInput();
    void SelectDeviceType(int type);
    void SetPortRowVisible(bool visible);

    bool m_modify = false;
    int m_rootGroupId = 0;
    DEVICE_INFO m_device; // modify mode: the record being changed (its id names it)

    QLabel* m_labDeviceName = nullptr;
    QLineEdit* m_lineDeviceName = nullptr;
    QLabel* m_labMethodAdd = nullptr;
    QComboBox* m_cmbMethod = nullptr;
    QLabel* m_labModel = nullptr;
    QComboBox* m_cmbModel = nullptr;
    QLabel* m_labType = nullptr;
    QComboBox* m_cmbType = nullptr;
    QLabel* m_labIPDomain = nullptr;
    QLineEdit* m_lineIPDomain = nullptr;
    QLabel* m_labPort = nullptr;
    QLineEdit* m_linePort = nullptr;
    QLabel* m_labGroup = nullptr;
    QComboBox* m_cmbGroup = nullptr;
    QLabel* m_labUserName = nullptr;
    QLineEdit* m_lineUserName = nullptr;
    QLabel* m_labPassword = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLabel* m_hints[4] = {}; // labHintDName, labHintIPName, labHintPort, labHintUName
    QPushButton* m_btnSaveContinue = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
