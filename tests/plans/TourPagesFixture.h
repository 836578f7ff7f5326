#pragma once
// The tour pages over a scratch installation in the dark skin with English texts: a data manager with
// two devices ("Gate", "Yard") and its MonitorScheme.xml store on the tree's data folder, saved where
// the pages save it. GUI thread.
#include <QTreeWidgetItem>
#include <memory>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "DeviceTreeBuilder.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "XMLMonitorScheme.h"

class TourPagesFixture {
public:
    explicit TourPagesFixture(int style = 1) : m_skin(style, true)
    {
        m_skin.Context()->nUserRight = 0xFFFF; // the Tour & Task page's user saves the tours
        LoadScratchData(m_skin.Tree(), kRootOnlyDataXml);
        gate = AddNamedDevice("Gate", "10.0.0.1");
        yard = AddNamedDevice("Yard", "10.0.0.2");
        Store().Load(SchemePath().toUtf8().constData());
        m_tree.setNodeReader(&DeviceTreeBuilder::NodeOf);
        s_tree = &m_tree;
    }
    ~TourPagesFixture()
    {
        s_tree = nullptr;
        CDataManager::DestroyInstance();
    }

    static XMLMonitorScheme& Store() { return CDataManager::GetInstance()->GetMonitorScheme(); }
    QString SchemePath() const
    {
        return m_skin.Tree().Path(QStringLiteral("Organization/MonitorScheme.xml"));
    }
    // What the file holds now, read into a store of its own.
    std::unique_ptr<XMLMonitorScheme> Saved() const
    {
        auto store = std::make_unique<XMLMonitorScheme>();
        if (store->Load(SchemePath().toUtf8().constData()) != 0)
            return nullptr;
        return store;
    }
    // A device-tree item of a video channel, as the login device tree holds and drags it: an item of
    // the fixture's tree, which describes its items as that tree does. Deleted before the fixture.
    static std::unique_ptr<QTreeWidgetItem> ChannelItem(int devId, int channel, int kind = 2)
    {
        auto item = std::make_unique<QTreeWidgetItem>();
        item->setData(0, ItemRoleKind, kind);
        item->setData(0, ItemRoleDevice, devId);
        item->setData(0, ItemRoleId, channel);
        if (s_tree)
            s_tree->addTopLevelItem(item.get());
        return item;
    }

    int gate = 0;
    int yard = 0;

private:
    SkinFixture m_skin;
    CDeviceTreeWidget m_tree;
    static inline CDeviceTreeWidget* s_tree = nullptr; // the tree of the fixture alive
};
