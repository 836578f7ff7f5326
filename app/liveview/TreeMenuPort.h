#pragma once
// Where the device tree's menu actions leave the tree: the live and configuration request handles,
// the main window and the modal pieces (the menu itself, the group dialogs, notices). The program
// uses ProgramTreeMenuPort(); a test installs its own with SetTreeMenuPort to see what an action
// does without a message bus, a main window or a modal loop.
//
// Threads: GUI thread only. Ownership: the port is a value copied in; SetTreeMenuPort replaces the
// whole port.
#include <QString>
#include <functional>

#include "DeviceRecords.h"

class CChannelNameWidget;
class QMenu;

struct TreeMenuPort {
    // Runs the built menu modally (the program: at the cursor); its triggered() reaches the tree.
    std::function<void(QMenu& menu)> runMenu;
    // CRealPlayHandle: open in a live window (kind 1) with the follow flag, close a channel in every
    // window, talk, log in and out.
    std::function<void(int devId, int channel, int stream, int wndCode, int follow)> openLiveView;
    std::function<void(int devId, int channel)> closeChannelViews;
    std::function<void(int devId, int audioFormat)> startTalk;
    std::function<void(int devId)> stopTalk;
    // Stops the sound of every decoder before a talk starts.
    std::function<void()> stopAllSound;
    std::function<void(int devId)> loginDevice;
    std::function<void(int devId)> logoutDevice;
    // CConfigureHandle: set the device's clock.
    std::function<void(int devId)> syncTime;
    // The configuration request of family 12's devices (GetDevConfig with zeros).
    std::function<void(int devId)> getDevConfig;
    // The main window's remote configuration of a device of the other families.
    std::function<void(int devId)> showRemoteConfigure;
    // Shows the tree's channel-name editor for the device and has it read the device's names
    // (CChannelNameWidget::GetChannelName).
    std::function<void(CChannelNameWidget& editor, int devId, int channels)> editChannelNames;
    // The main window makes the live window of the code active.
    std::function<void(int wndCode)> setActiveWnd;
    // The group name dialog, resized to 320 x 120 and run modally: add (rename false) or rename the
    // group orgId.
    std::function<void(bool rename, int orgId)> groupDialog;
    // The main window deletes the group with what lies below it.
    std::function<void(const ORG_INFO& org)> delGroupOrg;
    // A notice with OK only, the text already translated.
    std::function<void(const QString& text)> notice;
};

// The program's port: the request handles, the live service, the main window through its port
// (IMainFrame), a QMenu run at the cursor, CVideoGroupAddDialog and CInformation.
TreeMenuPort ProgramTreeMenuPort();
// The port in use (the program's until a test sets another).
const TreeMenuPort& CurrentTreeMenuPort();
void SetTreeMenuPort(TreeMenuPort port);
