#pragma once
// The export dialog of the device list page: the path of the DeviceList file to write, chosen with a
// save-file chooser (FileChooser.h) behind the path field's button. "Device.Back up" runs the export
// given with SetExport while the dialog stays open: a written file accepts the dialog, a refused or
// failed export (it says why) leaves it open for another choice; without an export Back up accepts
// the dialog whatever the path. Cancel and the close button reject it.
//
// GUI thread only. Built on the stack without parent and run once with exec().
#include <functional>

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
    // What Back up runs with the path: true when the file is written.
    void SetExport(std::function<bool(const QString& path)> exportTo) { m_export = std::move(exportTo); }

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
    std::function<bool(const QString& path)> m_export;
};
