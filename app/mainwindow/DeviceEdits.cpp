#include "DeviceEdits.h"

#include "CDataManager.h"
#include "IMainFrame.h"
#include "Inner_Msg_ID.h"

namespace {
// A notification about one device for the login module.
void NotifyLogin(int id, int devId)
{
    Inner_Msg_t msg{};
    msg.id = id;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[6] = devId;
    PostLogicMsg(&msg);
}
} // namespace

int DeviceEdits::AddDevice(DEVICE_INFO device)
{
    const int devId = CDataManager::GetInstance()->AddDevice(device);
    if (devId <= 0)
        return -1;
    emit sig_AddDevice(devId);
    NotifyLogin(MSG_DEVICE_ADDED, devId);
    return 0;
}

int DeviceEdits::ModifyDevice(DEVICE_INFO device)
{
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef stored(mgr->GetDevice(device.nDevID));
    if (!stored)
        return -1;
    mgr->Lock();
    const int change = CDataManager::CompareDeviceInfo(*stored, device);
    const bool loggedIn = stored->lLoginHandle != 0;
    mgr->Unlock();
    const int result = mgr->ModifyDevice(device.nDevID, &device);
    if (result != 0)
        return result; // refused: the device keeps its connection and its stored data
    emit sig_UpdateDevice(device.nDevID);
    if (loggedIn && change == 1)
        NotifyLogin(MSG_DEVICE_MODIFIED, device.nDevID);
    return 0;
}
