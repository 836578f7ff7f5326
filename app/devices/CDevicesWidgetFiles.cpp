// The device list page's export and import of DeviceList files (DeviceListFile.h).
#include "CDataManager.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "CRecordIndex.h"
#include "DeviceFileDialogParts.h"
#include "DeviceListFile.h"
#include "DeviceListRules.h"
#include "IMainFrame.h"

void CDevicesWidget::btnBackup_click()
{
    CDeviceExport dialog;
    dialog.resize(DeviceFileDialog::kWidthPx, DeviceFileDialog::kHeightPx);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ExportDevices(dialog.GetLocalPath());
}

void CDevicesWidget::btnImport_click()
{
    CDeviceImport dialog;
    dialog.resize(DeviceFileDialog::kWidthPx, DeviceFileDialog::kHeightPx);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ImportDevices(dialog.GetLocalPath());
}

bool CDevicesWidget::ExportDevices(const QString& path)
{
    std::vector<DEVICE_INFO> devices;
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        DeviceRef device(d);
        mgr->Lock();
        devices.push_back(*device);
        mgr->Unlock();
        d = mgr->GetNextDevice(devices.back().nDevID);
    }
    QStringList passwordsLeftOut;
    QString error;
    if (!WriteDeviceList(path, devices, &passwordsLeftOut, &error)) {
        ShowMessage(Translate("Device.Failed to export device config file!") + QLatin1Char('\n') + error);
        return false;
    }
    QString text = Translate("Device.Successfully exported device config filr!");
    if (!passwordsLeftOut.isEmpty())
        text += QLatin1Char('\n') + Translate("Device.Passwords too long to be exported:") +
                QLatin1Char(' ') + passwordsLeftOut.join(QStringLiteral(", "));
    ShowMessage(text);
    return true;
}

int CDevicesWidget::ImportDevices(const QString& path)
{
    // The whole file is read before the first device is added: a file that cannot be read adds none.
    std::vector<DEVICE_INFO> devices;
    IMainFrame* frame = LogicPort<IMainFrame>::Get();
    int added = 0;
    if (ReadDeviceList(path, &devices) == 0 && frame) {
        for (const DEVICE_INFO& device : devices) {
            // The store refuses a device it already holds (address and port, MAC or serial).
            if (frame->AddDevice(device) != 0)
                continue;
            CRecordIndex::PostOperationLog(DeviceLogText(DeviceLogAction::Add, device));
            ++added;
        }
    }
    if (added == 0) {
        ShowMessage(Translate("Device.Failed to import device config filr!"));
        return 0;
    }
    RefreshDeviceTable();
    ShowMessage(Translate("Device.Successfully to import device config filr!"));
    return added;
}
