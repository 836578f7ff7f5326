#include "ProgramPages.h"

#include <QPointer>

#include "CAlarmVideoDlg.h"
#include "CClient.h"
#include "CDevicesWidget.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEventCfg.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CLogWidget.h"
#include "CPlayBackWidget.h"
#include "CProjectCommandHandler.h"
#include "CRecordPlanWidget.h"
#include "CSubRemoteCfg.h"
#include "CSystemConfig.h"
#include "CTourTaskWidget.h"
#include "CUsersWidget.h"
#include "FatherTabWidget.h"
#include "LiveService.h"
#include "MainWindowLink.h"

QWidget* MakeProgramPage(int type, int liveIndex)
{
    switch (type) {
    case CGuiCenter::kLiveView: {
        if (liveIndex < 0 || liveIndex >= CGuiCenter::kLivePages)
            return nullptr;
        auto* page = new CLiveViewWidget(liveIndex, nullptr);
        // What the logic layer has to say about a live window (open results, a stream the device
        // ended, reconnecting, the decode password) is shown on its pane.
        if (auto* frame = qobject_cast<FatherTabWidget*>(MainWindowObject()))
            QObject::connect(frame, &FatherTabWidget::sig_SetWndMessage, page,
                             &CLiveViewWidget::slot_SetWndMessage);
        return page;
    }
    case CGuiCenter::kEvent: {
        auto* page = new CEventWidget;
        // Each alarm-log entry the main window announces (on its message-pump thread: queued, in
        // order) becomes a row; the badge shows the unhandled count after a row is added or handled.
        if (auto* frame = qobject_cast<FatherTabWidget*>(MainWindowObject())) {
            QObject::connect(frame, &FatherTabWidget::sig_InsertAlarmInfo, page,
                             &CEventWidget::slot_InsertAlarmInfo);
            QObject::connect(page, &CEventWidget::sig_RefreshAlarmCount, frame,
                             &FatherTabWidget::RefreshAlarmCount);
        }
        return page;
    }
    case CGuiCenter::kPlayback:
        return new CPlayBackWidget;
    case CGuiCenter::kLog: {
        auto* page = new CLogWidget;
        // The device filter follows the data manager's devices; a deleted device's alarm rows go.
        if (auto* frame = qobject_cast<FatherTabWidget*>(MainWindowObject())) {
            QObject::connect(frame, &FatherTabWidget::sig_AddDevice, page, &CLogWidget::slot_addDevice);
            QObject::connect(frame, &FatherTabWidget::sig_DelDevice, page, &CLogWidget::slot_delDevice);
            QObject::connect(frame, &FatherTabWidget::sig_UpdateDevice, page, &CLogWidget::slot_UpDateDevice);
        }
        return page;
    }
    case CGuiCenter::kEmap: {
        auto* page = new CEMapEditPage;
        // A device deleted in the device list leaves the maps; each save has the viewer read the
        // file again.
        if (auto* frame = qobject_cast<FatherTabWidget*>(MainWindowObject())) {
            QObject::connect(frame, &FatherTabWidget::sig_DelDevice, page, &CEMapEditPage::slot_delDevice);
            if (CEMapDlg* viewer = frame->EmapDialog())
                QObject::connect(page, &CEMapEditPage::sig_updateMap, viewer, &CEMapDlg::onUpdateMap);
        }
        return page;
    }
    case CGuiCenter::kUsers:
        return new CUsersWidget;
    case CGuiCenter::kDevices:
        return new CDevicesWidget;
    case CGuiCenter::kDeviceCfg:
        return new CSubRemoteCfg;
    case CGuiCenter::kEventCfg:
        return new CEventCfg;
    case CGuiCenter::kTourTask:
        return new CTourTaskWidget;
    case CGuiCenter::kRecordPlan: {
        auto* page = new CRecordPlanWidget;
        // The Run button and the restart question drive the window's backup controller; the button
        // follows every state the controller announces.
        if (auto* frame = qobject_cast<FatherTabWidget*>(MainWindowObject())) {
            QObject::connect(page, &CRecordPlanWidget::sig_StartBackUpProcess, frame,
                             &FatherTabWidget::StartBackUpProcess);
            QObject::connect(page, &CRecordPlanWidget::sig_SendBackUpPause, frame,
                             &FatherTabWidget::SendBackUpPause);
            QObject::connect(page, &CRecordPlanWidget::sig_SendBackUpStart, frame,
                             &FatherTabWidget::SendBackUpStart);
            QObject::connect(page, &CRecordPlanWidget::sig_SendBackUpProgressInfo, frame,
                             [frame](int type) { SendBackUpProgress(frame, type); });
            QObject::connect(frame, &FatherTabWidget::sig_BackStatusChange, page,
                             &CRecordPlanWidget::slot_ChangeBackUpBtn);
        }
        return page;
    }
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}

void SendBackUpProgress(FatherTabWidget* frame, int type)
{
    switch (type) {
    case 0:
    case 2:
        frame->StartBackUpProcess(true);
        break;
    case 1:
        frame->SendBackUpPause();
        break;
    case 3:
        frame->StopBackUpProcess();
        frame->BackStatusChange();
        break;
    case 4:
        frame->BackupClient()->SendRestart();
        frame->BackStatusChange();
        break;
    default:
        break;
    }
}

CAlarmVideoDlg* MakeAlarmVideoDialog(QWidget* mainWindow)
{
    return new CAlarmVideoDlg(mainWindow, LiveService::Instance());
}

CEMapDlg* MakeEmapDialog(FatherTabWidget* mainWindow)
{
    auto* viewer = new CEMapDlg(mainWindow);
    QObject::connect(mainWindow, &FatherTabWidget::sig_DelDevice, viewer, &CEMapDlg::slot_DelDevice);
    QObject::connect(mainWindow, &FatherTabWidget::sig_DelGroupOrg, viewer, &CEMapDlg::slot_DelGroupOrg);
    return viewer;
}

void RunSystemConfig(FatherTabWidget* frame)
{
    SystemConfigHost host;
    QPointer<FatherTabWidget> window(frame);
    host.refreshEventDialog = [window] {
        if (window)
            window->RefreshEventDialog();
    };
    host.restartApp = [window] {
        if (window)
            window->RestartApp();
    };
    CSystemConfig dialog(nullptr, host);
    dialog.resize(800, 600);
    dialog.setModal(true);
    dialog.exec();
}

void StartTourExecutor()
{
    CProjectCommandHandler::GetInstance();
}

void EndTourExecutor()
{
    // The destructor stops a running tour, which closes its windows through the live request handle.
    CProjectCommandHandler::DestroyInstance();
}
