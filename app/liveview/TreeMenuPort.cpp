/*
 * Builds the program's TreeMenuPort and holds the one port in use. Each field of the program port
 * is a lambda that forwards to a request handle singleton, the live service, the main window port,
 * or a modal dialog run on the stack. CurrentTreeMenuPort and SetTreeMenuPort share one static
 * slot, so the tree's menu code reads whatever port was set last.
 */
#include "TreeMenuPort.h"

#include <QCursor>
#include <QMenu>
#include <QMetaObject>

#include "CChannelNameWidget.h"
#include "CConfigureHandle.h"
#include "CDecodeChannel.h"
#include "CInformation.h"
#include "CRealPlayHandle.h"
#include "CVideoGroupAddDialog.h"
#include "IMainFrame.h"
#include "LiveService.h"
#include "LogicRoutes.h"
#include "SdkRegistry.h"

namespace {

TreeMenuPort& Slot()
{
    // Initialised on first use with the program port, so a test's SetTreeMenuPort still builds the
    // program port once before replacing it.
    static TreeMenuPort port = ProgramTreeMenuPort();
    return port;
}

} // namespace

TreeMenuPort ProgramTreeMenuPort()
{
    TreeMenuPort p;
    p.runMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    p.openLiveView = [](int devId, int channel, int stream, int wndCode, int follow) {
        // Apart from the five lambda arguments, every call passes the same window kind and fixed
        // trailing values.
        CRealPlayHandle::GetInstance()->OpenLiveView(devId, channel, stream, wndCode, WND_KIND_LIVE_USER, 1,
                                                     0, 0, 0, follow);
    };
    p.closeChannelViews = [](int devId, int channel) {
        CRealPlayHandle::GetInstance()->CloseChannelViews(devId, channel);
    };
    p.startTalk = [](int devId, int format) { CRealPlayHandle::GetInstance()->StartTalk(devId, format); };
    p.stopTalk = [](int devId) { CRealPlayHandle::GetInstance()->StopTalk(devId); };
    p.stopAllSound = [] { StopAllSound(*SdkRegistry::GetInstance()); };
    p.loginDevice = [](int devId) { CRealPlayHandle::GetInstance()->LoginDevice(devId); };
    p.logoutDevice = [](int devId) { CRealPlayHandle::GetInstance()->LogoutDevice(devId); };
    p.syncTime = [](int devId) { CConfigureHandle::GetInstance()->SyncTime(devId); };
    p.getDevConfig = [](int devId) {
        // Every argument after the device id is passed as zero or null.
        CConfigureHandle::GetInstance()->GetDevConfig(devId, 0, 0, 0, nullptr, 0);
    };
    p.showRemoteConfigure = [](int devId) {
        // With no main window registered in LogicPort, the call does nothing.
        if (IMainFrame* frame = LogicPort<IMainFrame>::Get())
            frame->ShowRemoteConfigure(devId);
    };
    p.editChannelNames = [](CChannelNameWidget& editor, int devId, int channels) {
        editor.show();
        editor.raise();
        editor.activateWindow();
        editor.GetChannelName(devId, channels);
    };
    p.setActiveWnd = [](int wndCode) { LiveService::Instance()->setActiceWnd(wndCode); };
    p.groupDialog = [](bool rename, int orgId) {
        // The dialog lives on the stack and exec blocks until it closes; the id is set only in
        // rename mode.
        CVideoGroupAddDialog dialog;
        if (rename) {
            dialog.SetRenameMode();
            dialog.m_nID = orgId;
        }
        dialog.resize(320, 120);
        dialog.exec();
    };
    p.delGroupOrg = [](const ORG_INFO& org) {
        if (IMainFrame* frame = LogicPort<IMainFrame>::Get())
            frame->DelGroupOrg(org);
    };
    p.notice = [](const QString& text) {
        CInformation box;
        box.setText(text);
        box.exec();
    };
    return p;
}

const TreeMenuPort& CurrentTreeMenuPort()
{
    return Slot();
}

void SetTreeMenuPort(TreeMenuPort port)
{
    // The slot is assigned in place, so references already returned by CurrentTreeMenuPort see the
    // new port.
    Slot() = std::move(port);
}
