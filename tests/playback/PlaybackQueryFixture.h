#pragma once
// The query pane's and the results dialog's offscreen tests: an installation tree with a skin and
// English texts, a data folder with the root group, devices the test adds (logged in or not, with a
// channel count and stored channel names), and the logged-in user's channel rights ("admin" by
// default). The playback store is made fresh for each fixture.
#include <QtTest>

#include "CDataManager.h"
#include "CPlaybackStore.h"
#include "ChannelRights.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"

class PlaybackQueryFixture : public SkinFixture {
public:
    explicit PlaybackQueryFixture(int style = 1) : SkinFixture(style, true)
    {
        LoadScratchData(Tree(), kRootOnlyDataXml);
        Context()->mapChannelRight = ChannelRights::AllChannels();
        CPlaybackStore::DestroyInstance();
    }
    ~PlaybackQueryFixture()
    {
        CPlaybackStore::DestroyInstance();
        CDataManager::DestroyInstance();
    }

    // A device in the root group; its id. loggedIn gives it a login handle; names (may be empty)
    // are stored as its channel-name block, entry i for channel i.
    static int AddDevice(const char* name, const char* address, int channels, bool loggedIn = true,
                         const QStringList& names = {}, uint8_t loginFlag = 0)
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DEVICE_INFO d;
        CopyUtf8Field(d.szDevName, name);
        CopyUtf8Field(d.szDevIP, address);
        d.dwPort = 8000;
        d.devcType = 4;
        const int id = mgr->AddDevice(d);
        DeviceRef dev(mgr->GetDevice(id));
        if (!dev)
            return -1;
        mgr->Lock();
        dev->nTotalChannel = channels;
        dev->nVideoChannel = channels;
        dev->lLoginHandle = loggedIn ? 100 + id : 0;
        dev->nLoginState = loggedIn ? 11 : 0;
        dev->bLoginFlag = loginFlag;
        mgr->Unlock();
        if (!names.isEmpty()) {
            VG_CHANNELNAME_CFG block{};
            for (int i = 0; i < names.size() && i < 32; ++i) {
                block.entries[i].nChannel = i;
                CopyUtf8Field(block.entries[i].szName, names[i].toUtf8().constData());
            }
            mgr->SetDeviceChannelNames(id, block);
        }
        return id;
    }
};
