#pragma once
// The import dialog of the device list page: the path of a DeviceList file, chosen with the path
// field's own XML-file chooser (CFileLineEdit). The P2P tab's user name and password are shown but
// not used by the import. "Device.Import" accepts the dialog with a path (the page reports a file it
// cannot read); with none chosen it says how to choose one and stays open. Cancel and the close
// button reject it.
//
// GUI thread only. Built on the stack without parent and run once with exec().
#include "CTitleDialog.h"

class CFileLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class CDeviceImport : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceImport(QWidget* parent = nullptr);
    ~CDeviceImport() override;

    QString GetLocalPath() const;
    CFileLineEdit* pathEdit() const { return m_lineLocalPath; }

public slots:
    void btnImport_click();
    void btnCancel_click();

private:
    QTabWidget* m_tabs = nullptr;
    QLabel* m_labLocalPath = nullptr;
    CFileLineEdit* m_lineLocalPath = nullptr;
    QLabel* m_labUserName = nullptr;
    QLineEdit* m_lineUserName = nullptr;
    QLabel* m_labPassword = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QPushButton* m_btnImport = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
