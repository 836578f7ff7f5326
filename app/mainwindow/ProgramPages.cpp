#include "ProgramPages.h"

#include <QPointer>

#include "CAlarmVideoDlg.h"
#include "CDevicesWidget.h"
#include "CEventCfg.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CLogWidget.h"
#include "CPlayBackWidget.h"
#include "CProjectCommandHandler.h"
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
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}

CAlarmVideoDlg* MakeAlarmVideoDialog(QWidget* mainWindow)
{
    return new CAlarmVideoDlg(mainWindow, LiveService::Instance());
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
