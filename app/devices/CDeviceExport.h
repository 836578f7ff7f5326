#pragma once
// The export dialog of the device list page: the path of the DeviceList file to write, chosen with a
// save-file chooser (FileChooser.h) behind the path field's button. "Device.Back up" accepts the
// dialog whatever the path (the page reports a path it cannot write), Cancel and the close button
// reject it.
//
// GUI thread only. Built on the stack without parent and run once with exec().
#include "CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class CDeviceExport : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceExport(QWidget* parent = nullptr);
    ~CDeviceExport() override;

    QString GetLocalPath() const;

public slots:
    void butFile_click();
    void btnCancel_click();
    void btnBackup_click();

private:
    QTabWidget* m_tabs = nullptr;
    QLabel* m_labLocalPath = nullptr;
    QLineEdit* m_lineLocalPath = nullptr;
    QPushButton* m_butFile = nullptr;
    QPushButton* m_btnBackup = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
