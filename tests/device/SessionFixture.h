#pragma once
// What the live and talk session tests share: devsim on free ports, the runnable tree's plug-in and
// decoder library loaded by a registry of their own, the decode channel pool, and one devsim device
// logged in and entered in a data manager over a scratch data folder (login state 2, family 0).
#include "TestPaths.h"
#include <QString>
#include <cstring>

#include "CDataManager.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "NewPlayer.h"
#include "ScratchTree.h"
#include "SdkRegistry.h"

class SessionFixture {
public:
    // Starts devsim with the config text and logs in to the device deviceName under the data manager's
    // name storedName. False with error set on failure.
    bool Start(const QString& config, const QString& deviceName, const char* storedName)
    {
        m_tree.Write(QStringLiteral("Organization/data.xml"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
                     "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"/>\n</OrgInfo>\n"
                     "<DeviceInfo/>\n");
        if (!sim.start(config)) {
            error = sim.error();
            return false;
        }
        if (registry.LoadAll() != 0 || !registry.GetNetSdk(0) ||
            !pool.CreateChannels(DecodeChannelPool::kMaxChannels)) {
            error = QStringLiteral("the runnable tree's SDK did not load");
            return false;
        }
        LOGIN_DEVICE_INFO info{};
        int loginError = 0;
        login = registry.GetNetSdk(0)->LoginDevice("127.0.0.1", sim.port(deviceName), "admin", "admin", &info,
                                                   &loginError, QUEN_LOGIN_DIRECT);
        if (login <= 0) {
            error = QStringLiteral("login error %1").arg(loginError);
            return false;
        }
        CDataManager::DestroyInstance();
        data = CDataManager::GetInstance();
        data->LoadOrgs();
        data->LoadDevices();
        DEVICE_INFO device;
        std::strncpy(device.szDevName, storedName, sizeof device.szDevName - 1);
        std::strncpy(device.szDevIP, "127.0.0.1", sizeof device.szDevIP - 1);
        std::strncpy(device.szUserName, "admin", sizeof device.szUserName - 1);
        std::strncpy(device.szPassWord, "admin", sizeof device.szPassWord - 1);
        device.dwPort = sim.port(deviceName);
        device.nTotalChannel = info.nTotalChannels;
        device.devcFac = 0;
        device.devcType = 1;
        deviceId = data->AddDevice(device);
        if (deviceId <= 0) {
            error = QStringLiteral("AddDevice gave %1").arg(deviceId);
            return false;
        }
        DeviceRef stored(data->GetDevice(deviceId));
        stored->lLoginHandle = login;
        data->SetDeviceLoginState(deviceId, 2);
        return true;
    }

    ~SessionFixture()
    {
        if (login > 0)
            registry.GetNetSdk(0)->Logout(login);
        CDataManager::DestroyInstance();
    }

    QString error;
    DevsimProcess sim;
    SdkRegistry registry{TestPaths::BinDir()};
    NewPlayer store;
    DecodeChannelPool pool{&registry, &store, nullptr};
    CDataManager* data = nullptr;
    int login = 0;
    int deviceId = 0;

private:
    ScratchTree m_tree;
};
