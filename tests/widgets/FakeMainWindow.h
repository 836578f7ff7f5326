#pragma once
// The main window's device and group signals, under the signatures by which the kit's trees connect
// to them (MainWindowLink.h): tests set it as the main window object and emit, or relay the frame's
// services to it. A test that uses it lists this header among its sources, so that it is moc'ed.
#include <QObject>

class FakeMainWindow : public QObject {
    Q_OBJECT
signals:
    void sig_LoginDevice(long);
    void sig_LogoutDevice(long, long);
    void sig_DelDevice(long, long);
    void sig_UpdateDevice(long);
    void sig_DropDevice(long, long);
    void sig_DelGroupOrg(long);
    void sig_EditGroupOrg(long);
    void sig_AddGroupOrg(long);
    void sig_DropGroup(long, long);
    void sig_AddDevice(long);
};
