// The device list page's export and import of DeviceList files (DeviceListFile.h).
#include <QEventLoop>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CDeviceImportProgress.h"
#include "CDevicesWidget.h"
#include "CInitLanguage.h"
#include "CRecordIndex.h"
#include "DeviceFileDialogParts.h"
#include "DeviceListFile.h"
#include "DeviceListImport.h"
#include "DeviceListRules.h"
#include "IMainFrame.h"
#include "TextKey.h"
#include "XmlStoreFile.h"

void CDevicesWidget::btnBackup_click()
{
    CDeviceExport dialog;
    dialog.resize(DeviceFileDialog::kWidthPx, DeviceFileDialog::kHeightPx);
    // The export runs from the open dialog: after a refusal the operator chooses again there.
    dialog.SetExport([this](const QString& path) { return ExportDevices(path); });
    dialog.exec();
}

void CDevicesWidget::btnImport_click()
{
    CDeviceImport dialog;
    dialog.resize(DeviceFileDialog::kWidthPx, DeviceFileDialog::kHeightPx);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StartImport(dialog.GetLocalPath());
}

bool CDevicesWidget::ExportDevices(const QString& path)
{
    // The dialog's path field takes no typed text: the file is chosen with its button. Nothing was
    // tried, so the hint alone says what to do.
    if (path.isEmpty()) {
        ShowMessage(
            Translate(TEXT_KEY("Device.No file is chosen: choose one with the button at the end of the "
                               "path field.")));
        return false;
    }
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
    // The writer refuses a store of the data folder, a file of the program or a device, and says why.
    if (!WriteDeviceList(path, devices, &passwordsLeftOut, &error)) {
        ShowMessage(Translate("Device.Failed to export device config file!") + QLatin1Char('\n') + error);
        return false;
    }
    QString text = Translate("Device.Successfully exported device config filr!");
    if (!passwordsLeftOut.isEmpty())
        text += QLatin1Char('\n') + Translate("Device.Passwords too long to be exported:") +
                QLatin1Char(' ') + passwordsLeftOut.join(QStringLiteral(", "));
    // Passwords left out are a warning; a whole list is a result as asked.
    ShowMessage(text, passwordsLeftOut.isEmpty());
    return true;
}

namespace {

QString RefusalLine(const DeviceListRefusal& r)
{
    return Translate("Device.Row %1 (%2): %3 is out of range: %4")
        .arg(r.row)
        .arg(r.device.isEmpty() ? QStringLiteral("-") : r.device, r.attribute, r.value);
}

// Why an import added nothing, on a line under the failure: the file refused whole, a file of no
// device, or devices all refused by the store.
QString ImportFailureReason(const DeviceListImport::Outcome& outcome)
{
    switch (outcome.failure.kind) {
    case DeviceListReadFailure::kUnreadable:
        return Translate(TEXT_KEY("Device.The file cannot be read: %1")).arg(outcome.failure.detail);
    case DeviceListReadFailure::kTooManyBytes:
        return Translate(TEXT_KEY("Device.The file is larger than %1 MB."))
            .arg(kMaxStoreFileBytes / (1024 * 1024));
    case DeviceListReadFailure::kDamaged:
        return Translate(TEXT_KEY("Device.The file is damaged: it is not one whole XML document."));
    case DeviceListReadFailure::kTooDeep:
        return Translate(TEXT_KEY("Device.The file's elements are nested deeper than %1 levels."))
            .arg(TINYXML2_MAX_ELEMENT_DEPTH);
    case DeviceListReadFailure::kNotAList:
        return Translate(TEXT_KEY("Device.The file is not a device list."));
    case DeviceListReadFailure::kTooManyDevices:
        return Translate(TEXT_KEY("Device.The file holds more than %1 devices.")).arg(kMaxDeviceListDevices);
    case DeviceListReadFailure::kNone:
        break;
    }
    if (outcome.readResult != kStoreOk)
        return QString();
    if (outcome.rows == 0 && outcome.refused.empty())
        return Translate(TEXT_KEY("Device.The file holds no device."));
    if (outcome.alreadyStored > 0)
        return Translate(TEXT_KEY("Device.%1 device(s) are in the device list already."))
            .arg(outcome.alreadyStored);
    return QString();
}

} // namespace

bool CDevicesWidget::IsImporting() const
{
    return m_import && m_import->IsRunning();
}

bool CDevicesWidget::StartImport(const QString& path)
{
    if (IsImporting())
        return false;
    if (!m_import) {
        m_import = new DeviceListImport(this);
        connect(m_import, &DeviceListImport::fileRead, this, [this](int rows) {
            if (m_importProgress)
                m_importProgress->ShowProgress(0, rows);
        });
        connect(m_import, &DeviceListImport::batchAdded, this, [this](int done, int rows) {
            AppendAddedRows();
            if (m_importProgress)
                m_importProgress->ShowProgress(done, rows);
        });
        connect(m_import, &DeviceListImport::finished, this, &CDevicesWidget::FinishImport);
    }
    m_importedIds.clear();
    m_importProgress = new CDeviceImportProgress(this);
    m_importProgress->setWindowModality(Qt::ApplicationModal);
    connect(m_importProgress, &CDeviceImportProgress::cancelRequested, m_import, &DeviceListImport::Cancel);
    m_importProgress->show();
    m_import->Start(path);
    return true;
}

void CDevicesWidget::FinishImport()
{
    AppendAddedRows();
    UpdateOnlineCounter();
    const DeviceListImport::Outcome& outcome = m_import->Result();
    const int added = outcome.added;
    for (const DeviceListRefusal& r : outcome.refused)
        qWarning("device import: row %d (%s): %s=\"%s\" is out of range; not imported", r.row,
                 qPrintable(r.device), qPrintable(r.attribute), qPrintable(r.value));
    // A cancelled import says how far it went; the devices stored before the Cancel stay.
    QString text = outcome.cancelled ? Translate("Device.Import cancelled: %1 of %2 devices were imported.")
                                           .arg(added)
                                           .arg(outcome.rows)
                   : added > 0 ? Translate("Device.Successfully to import device config filr!")
                               : Translate("Device.Failed to import device config filr!");
    if (!outcome.cancelled && added == 0) {
        const QString reason = ImportFailureReason(outcome);
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
    }
    CDeviceImportProgress* progress = m_importProgress;
    m_importProgress = nullptr;
    if (outcome.refused.empty() || !progress) {
        if (progress) {
            progress->hide();
            progress->deleteLater();
        }
        // Devices added, or as many as the operator let in before the Cancel: a result as asked.
        ShowMessage(text, outcome.cancelled || added > 0);
        emit importFinished(added);
        return;
    }
    // The refused rows are named in the progress dialog, whose list holds any number of them.
    text += QLatin1Char('\n') +
            Translate("Device.Rows refused for a value out of range: %1").arg(outcome.refused.size());
    QStringList lines;
    for (const DeviceListRefusal& r : outcome.refused)
        lines << RefusalLine(r);
    connect(progress, &QDialog::finished, this, [this, progress, added] {
        progress->deleteLater();
        emit importFinished(added);
    });
    progress->ShowOutcome(text, lines);
}

int CDevicesWidget::ImportDevices(const QString& path)
{
    if (!StartImport(path))
        return 0;
    int added = 0;
    QEventLoop loop;
    connect(this, &CDevicesWidget::importFinished, &loop, [&loop, &added](int n) {
        added = n;
        loop.quit();
    });
    loop.exec();
    return added;
}
