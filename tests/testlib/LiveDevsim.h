#pragma once
// The live video stack a test needs against devsim: a devsim fleet, the SDK registry of the runnable
// tree with its plug-in and decoder, the decode channel pool over a frame store, and one login. Tests
// that show live video (tests/device, tests/logic, tests/videowindow) share it.
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "NewPlayer.h"
#include "SdkRegistry.h"
#include "TestPaths.h"

#include <QString>

struct LiveDevsim {
    DevsimProcess sim;
    SdkRegistry registry{TestPaths::BinDir()};
    NewPlayer store;
    DecodeChannelPool pool{&registry, &store, nullptr};
    int login = 0;

    // Starts devsim with fleet, loads the tree, makes every channel and logs in to device. An empty
    // text when everything worked, else what failed.
    QString start(const char* fleet, const QString& device)
    {
        if (!sim.start(QString::fromLatin1(fleet)))
            return sim.error();
        if (registry.LoadAll() != 0 || !net())
            return QStringLiteral("the SDK tree did not load");
        if (!pool.CreateChannels(DecodeChannelPool::kMaxChannels))
            return QStringLiteral("no decode channels");
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        login = net()->LoginDevice("127.0.0.1", sim.port(device), "admin", "admin", &info, &error,
                                   QUEN_LOGIN_DIRECT);
        return login > 0 ? QString() : QStringLiteral("login error %1").arg(error);
    }
    void logout()
    {
        if (login > 0)
            net()->Logout(login);
        login = 0;
    }
    NetSdkApi* net() { return registry.GetNetSdk(0); }

    // The live data callback: feeds the decode channel given as user.
    static int OnLiveData(int, int dataType, const unsigned char* data, int length, void* user)
    {
        static_cast<CDecodeChannel*>(user)->InputData(data, length, dataType);
        return 1;
    }
};
