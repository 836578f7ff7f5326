#pragma once
// A data folder for the logic tests: a scratch installation tree whose data.xml holds only the root
// group, loaded into the data manager, and helpers that add devices to it. The application context's
// user holds every right, as the administrator's session does (a test of a restricted user sets its
// own rights afterwards).
#include <QtTest>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "ChannelRights.h"
#include "ScratchTree.h"

inline const char kRootOnlyDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="1"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/>
</OrgInfo>
<DeviceInfo/>
)";

class LogicTestData {
public:
    LogicTestData()
    {
        CDataManager::DestroyInstance();
        m_tree.Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nUserRight = 0xFFFF;
        ctx->mapChannelRight = ChannelRights::AllChannels();
        ctx->mapDeviceRight = ChannelRights::AllChannels();
    }
    ~LogicTestData() { CDataManager::DestroyInstance(); }

    // Adds a device of family 0 in the root group; its id (> 0), or <= 0 when it was refused.
    static int AddDevice(const char* address, int port, int mode = 0, const char* user = "admin",
                         const char* password = "admin", const char* serial = "")
    {
        DEVICE_INFO dev;
        std::strncpy(dev.szDevName, address, sizeof dev.szDevName - 1);
        std::strncpy(dev.szDevIP, address, sizeof dev.szDevIP - 1);
        std::strncpy(dev.szUserName, user, sizeof dev.szUserName - 1);
        std::strncpy(dev.szPassWord, password, sizeof dev.szPassWord - 1);
        std::strncpy(dev.szMac, serial, sizeof dev.szMac - 1);
        dev.dwPort = port;
        dev.Model = mode;
        dev.devcFac = 0;
        return CDataManager::GetInstance()->AddDevice(dev);
    }

    // Sets a stored device's login handle, as a login would.
    static void SetLoginHandle(int devId, int handle)
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef dev(mgr->GetDevice(devId));
        if (!dev)
            return;
        mgr->Lock();
        dev->lLoginHandle = handle;
        mgr->Unlock();
    }

    // A copy of a device record's fields, read under the device lock.
    static DEVICE_INFO Snapshot(int devId)
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef dev(mgr->GetDevice(devId));
        DEVICE_INFO copy;
        if (dev) {
            mgr->Lock();
            copy = *dev;
            mgr->Unlock();
        }
        return copy;
    }

private:
    ScratchTree m_tree;
};
