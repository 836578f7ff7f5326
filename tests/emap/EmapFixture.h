#pragma once
// The e-map tests' installation: a skin (SkinFixture), the administrator logged in (every channel
// right), a data manager with the given devices, map pictures drawn into Organization/maps, a map.info
// text, and the messages the code posts to the logic layer (caught in place of the router). GUI thread.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <vector>

#include "CAppContext.h"
#include "CDataManager.h"
#include "ChannelRights.h"
#include "DeviceRecords.h"
#include "FieldText.h"
#include "Inner_Msg_t.h"
#include "LogicRoutes.h"
#include "ScratchData.h"
#include "SkinFixture.h"

class EmapFixture {
public:
    explicit EmapFixture(int style = 1) : m_skin(style, true)
    {
        CAppContext* ctx = m_skin.Context();
        ctx->strUserName = QStringLiteral("admin");
        ctx->nUserRight = 0xFFFF;
        ctx->mapChannelRight = ChannelRights::AllChannels();
        ctx->BuildRightsMap();
        LoadScratchData(m_skin.Tree(), kRootOnly);
        LogicRoutes::Program().SetPoster([this](Inner_Msg_t* msg) {
            posted.push_back(*msg);
            return 0;
        });
    }
    ~EmapFixture()
    {
        LogicRoutes::Program().SetPoster({});
        CDataManager::DestroyInstance();
    }

    // A device in the root group; its id.
    static int AddDevice(const char* name, const char* address, bool loggedIn = false)
    {
        const int id = AddNamedDevice(name, address);
        if (loggedIn) {
            DeviceRef dev(CDataManager::GetInstance()->GetDevice(id));
            CDataManager::GetInstance()->Lock();
            dev->lLoginHandle = 100 + id;
            dev->nTotalChannel = 16;
            CDataManager::GetInstance()->Unlock();
        }
        return id;
    }

    // A picture of the maps folder: a plain colour with a darker frame (so its pixels are told apart).
    void DrawPicture(const QString& name, int width, int height, const QColor& colour) const
    {
        m_skin.Tree().MakeDir(QStringLiteral("Organization/maps"));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QPainter p(&image);
        p.setPen(QPen(colour.darker(200), 8));
        p.drawRect(image.rect().adjusted(4, 4, -4, -4));
        p.end();
        image.save(m_skin.Tree().Path(QStringLiteral("Organization/maps/") + name));
    }

    void WriteMapInfo(const QByteArray& text) const
    {
        m_skin.Tree().Write(QStringLiteral("Organization/maps/map.info"), text);
    }

    const ScratchTree& Tree() const { return m_skin.Tree(); }

    // Logs a user in whose channel rights are rights ("device:channel" -> right bits).
    void LogInAs(const QString& user, const ChannelRightsMap& rights) const
    {
        CAppContext* ctx = m_skin.Context();
        ctx->strUserName = user;
        ctx->nUserRight = 0x8000;
        ctx->mapChannelRight = rights;
        ctx->BuildRightsMap();
    }

    std::vector<Inner_Msg_t> posted;

private:
    static constexpr const char* kRootOnly = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="1"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/>
</OrgInfo>
<DeviceInfo/>
)";
    SkinFixture m_skin;
};
