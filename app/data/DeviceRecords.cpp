#include "DeviceRecords.h"

#include <cstring>

// Every field but the count. A new field of DEVICE_INFO must be added here; the record test
// sets each field and checks the copy.
void DEVICE_INFO::CopyFields(const DEVICE_INFO& o)
{
    // A shared record keeps its id when it is modified; walkers read the id without the table
    // lock, so an unchanged id is not written at all.
    if (nDevID != o.nDevID)
        nDevID = o.nDevID;
    std::memcpy(szDevName, o.szDevName, sizeof szDevName);
    std::memcpy(szDevIP, o.szDevIP, sizeof szDevIP);
    std::memcpy(szUserName, o.szUserName, sizeof szUserName);
    std::memcpy(szPassWord, o.szPassWord, sizeof szPassWord);
    std::memcpy(szMac, o.szMac, sizeof szMac);
    nTotalChannel = o.nTotalChannel;
    nAlarmInChannel = o.nAlarmInChannel;
    nAlarmOutChannel = o.nAlarmOutChannel;
    nVideoChannel = o.nVideoChannel;
    nDigitChannel = o.nDigitChannel;
    nTalkChannel = o.nTalkChannel;
    nIPChannel = o.nIPChannel;
    lLoginHandle = o.lLoginHandle;
    lAuxHandle = o.lAuxHandle;
    dwPort = o.dwPort;
    nOrgID = o.nOrgID;
    pTreeItem = o.pTreeItem;
    devcType = o.devcType;
    devcFac = o.devcFac;
    std::memcpy(szReserved, o.szReserved, sizeof szReserved);
    Model = o.Model;
    bLoginFlag = o.bLoginFlag;
    std::memcpy(byReserved, o.byReserved, sizeof byReserved);
    nLoginFlag = o.nLoginFlag;
    nScreenWidth = o.nScreenWidth;
    nScreenHeight = o.nScreenHeight;
    nLoginState = o.nLoginState;
}

void DEVICE_INFO::Clear()
{
    CopyFields(DEVICE_INFO());
    nRefCount.store(0, std::memory_order_relaxed);
}

int DEVICE_INFO::Release()
{
    // acq_rel: the thread that deletes must see every write made by the threads that released
    // before it.
    const int left = nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left < 1)
        delete this;
    return left;
}
