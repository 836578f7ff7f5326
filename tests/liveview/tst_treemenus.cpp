// The device tree's menus on a tree built from a scratch data.xml: the menu each item shows, and what
// the chosen entries send out through the tree menu port (opens and closes, talk, clock sync, group
// edits) and do to the tree (channel labels, group names).
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>

#include "CAppContext.h"
#include "CChannelNameWidget.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "COrganizationswnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "ChannelRights.h"
#include "Inner_Msg_ID.h"
#include "LogicFakes.h"
#include "RestrictedUser.h"
#include "ScratchTree.h"
#include "TreeItemRecord.h"
#include "TreeMenuPort.h"

namespace {

const char kNotFitted[] = "LiveView.%1 channel(s) did not fit into the panes shown and were not opened.";

// Root(0) > Hall(5, type 0) > Yard(6, type 1). Devices: 10 "Nvr" in Hall (family 0, 4 channels,
// talk), 11 "Cam" in Root (IPC, family 0), 12 "Big" in Root (16 channels, family 4), 13 "Cloud" in
// Root (family 0, cloud connection).
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="Hall" OrgType="0">
            <Org ID="6" OrgID="5" OrgName="Yard" OrgType="1"/>
        </Org>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Nvr" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="4" OrgID="5"/>
    <Device ID="11" DevName="Cam" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="0"/>
    <Device ID="12" DevName="Big" bIp="0" Adress="10.0.0.3" Port="80" TotalChannel="16" DigitChannel="0" AlarmChannel="0" DevFac="4" DevType="4" OrgID="0"/>
    <Device ID="13" DevName="Cloud" bIp="3" Adress="10.0.0.4" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="4" OrgID="0"/>
</DeviceInfo>
)";

// What the actions sent out, one line per call.
struct Recorder {
    QStringList calls;
    QStringList menu; // "id:key" of the last menu
    int trigger = 0;  // the id to choose in the next menu, 0 none

    TreeMenuPort Port()
    {
        TreeMenuPort p;
        p.runMenu = [this](QMenu& m) {
            menu.clear();
            QAction* chosen = nullptr;
            for (QAction* a : m.actions()) {
                menu << QStringLiteral("%1:%2").arg(a->data().toInt()).arg(a->text());
                if (a->data().toInt() == trigger)
                    chosen = a;
            }
            if (chosen)
                emit m.triggered(chosen);
        };
        p.openLiveView = [this](int d, int c, int s, int w, int f) {
            calls << QStringLiteral("open %1:%2 s%3 w%4 f%5").arg(d).arg(c).arg(s).arg(w).arg(f);
        };
        p.closeChannelViews = [this](int d, int c) { calls << QStringLiteral("close %1:%2").arg(d).arg(c); };
        p.startTalk = [this](int d, int f) { calls << QStringLiteral("talk %1 %2").arg(d).arg(f); };
        p.stopTalk = [this](int d) { calls << QStringLiteral("stoptalk %1").arg(d); };
        p.stopAllSound = [this] { calls << QStringLiteral("silence"); };
        p.loginDevice = [this](int d) { calls << QStringLiteral("login %1").arg(d); };
        p.logoutDevice = [this](int d) { calls << QStringLiteral("logout %1").arg(d); };
        p.syncTime = [this](int d) { calls << QStringLiteral("sync %1").arg(d); };
        p.getDevConfig = [this](int d) { calls << QStringLiteral("devconfig %1").arg(d); };
        p.showRemoteConfigure = [this](int d) { calls << QStringLiteral("remoteconfig %1").arg(d); };
        p.editChannelNames = [this](CChannelNameWidget&, int d, int n) {
            calls << QStringLiteral("names %1 %2").arg(d).arg(n);
        };
        p.setActiveWnd = [this](int w) { calls << QStringLiteral("active %1").arg(w); };
        p.groupDialog = [this](bool rename, int id) {
            calls << (rename ? QStringLiteral("rename %1").arg(id) : QStringLiteral("addgroup"));
        };
        p.delGroupOrg = [this](const ORG_INFO& o) { calls << QStringLiteral("delgroup %1").arg(o.nOrgID); };
        p.notice = [this](const QString& t) { calls << QStringLiteral("notice %1").arg(t); };
        return p;
    }
};

} // namespace

class TstTreeMenus : public QObject {
    Q_OBJECT
    ScratchTree* scratch = nullptr;
    CDataManager* mgr = nullptr;
    Recorder* rec = nullptr;
    QStringList asked;
    bool answer = true;

    COrganizationswnd* NewTree(int page = 0)
    {
        auto* t = new COrganizationswnd(page, nullptr);
        t->SetAskHook([this](const char* key) {
            asked << QString::fromUtf8(key);
            return answer;
        });
        return t;
    }
    static QTreeWidgetItem* Item(COrganizationswnd* t, int kind, int id, int channel = 0)
    {
        for (QTreeWidgetItemIterator it(t->Devicetree); *it; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kind && r->nId == id && r->nChannel == channel)
                return *it;
        }
        return nullptr;
    }
    // Right-clicks the item and chooses the entry id (0: only looks at the menu).
    void Click(COrganizationswnd* t, QTreeWidgetItem* item, int id)
    {
        QVERIFY(item);
        t->Devicetree->setCurrentItem(item);
        rec->trigger = id;
        rec->menu.clear();
        t->slot_rightclick(t->Devicetree->currentIndex());
    }
    void LogIn(COrganizationswnd* t, int devId, int channels, int alarmOutputs = 0)
    {
        mgr->SetDeviceLoginState(devId, 2);
        DeviceRef d(mgr->GetDevice(devId));
        d->lLoginHandle = 1;
        t->slot_CreateDevChannelItem(d->pTreeItem, devId, channels, alarmOutputs, false);
    }
    void SetChannel(int devId, int channel, int stream, bool recording)
    {
        CHANNEL_STATE s;
        s.bOpen = 1;
        s.nStreamType = stream;
        const std::string key = QStringLiteral("%1:%2").arg(devId).arg(channel).toStdString();
        mgr->SetChannelState(key, s);
        mgr->SetChannelRecording(key, recording ? 1 : 0);
        // The channel plays in window 9 of page 0.
        auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* w = CAppContext::GetInstance()->GetLiveWndState(0, 9);
        w->nState = 1;
        w->lDevID = devId;
        w->nChannel = channel;
        w->nStreamType = stream;
    }

private slots:
    void initTestCase() { CAppContext::GetInstance()->LoadImages(); }
    void init()
    {
        scratch = new ScratchTree;
        scratch->Write(QStringLiteral("Organization/data.xml"), kDataXml);
        mgr = CDataManager::GetInstance();
        QCOMPARE(mgr->LoadOrgs(), 0);
        mgr->LoadDevices();
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->strUserName = QStringLiteral("admin");
        ctx->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
        ctx->nUserRight = 0xFFFF;
        ctx->lTalkDevID = 0;
        ctx->nLiveSplit = 4;
        ctx->nLiveShowMode = 0;
        for (auto& a : ctx->nActiveWnd)
            a = 0;
        rec = new Recorder;
        SetTreeMenuPort(rec->Port());
        asked.clear();
        answer = true;
    }
    void cleanup()
    {
        SetTreeMenuPort(ProgramTreeMenuPort());
        delete rec;
        {
            auto lock = CAppContext::LockWndStates();
            for (int w = 0; w < CAppContext::kLiveWindows; ++w)
                CAppContext::GetInstance()->GetLiveWndState(0, w)->Reset();
        }
        CDataManager::DestroyInstance();
        delete scratch;
    }

    void menusFollowItemAndState()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        Click(t.get(), Item(t.get(), kTreeDevice, 10), 0);
        QCOMPARE(rec->menu, QStringList{"328:LiveView.Login"});
        LogIn(t.get(), 10, 4);
        DeviceRef(mgr->GetDevice(10))->nTalkChannel = 1;
        Click(t.get(), Item(t.get(), kTreeDevice, 10), 0);
        QCOMPARE(rec->menu,
                 (QStringList{"300:LiveView.RemoteConfig", "301:LiveView.Sync time", "302:LiveView.StartTalk",
                              "303:LiveView.Refresh ChanName", "307:LiveView.Open All Channel",
                              "310:LiveView.Close All Channel", "329:LiveView.Logout"}));
        CAppContext::GetInstance()->nUserRight = 0xFFFF & ~0x0040;
        Click(t.get(), Item(t.get(), kTreeDevice, 10), 0);
        QVERIFY(!rec->menu.join(' ').contains("300:"));
        Click(t.get(), Item(t.get(), kTreeChannel, 10, 2), 0);
        QCOMPARE(rec->menu, (QStringList{"305:LiveView.Main Stream", "306:LiveView.Extern Stream"}));
        Click(t.get(), Item(t.get(), kTreeGroup, 5), 0);
        QCOMPARE(rec->menu, (QStringList{"319:LiveView.Delete Group", "321:LiveView.Edit Group"}));
        mgr->SetDeviceLoginState(10, 3);
        Click(t.get(), Item(t.get(), kTreeDevice, 10), 0);
        QCOMPARE(rec->menu, QStringList());
        rec->trigger = 320;
        t->slot_RClickAddGroup();
        QCOMPARE(rec->menu, QStringList{"320:LiveView.Add Group"});
        QCOMPARE(rec->calls, QStringList{"addgroup"});
    }

    void deviceActions()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        LogIn(t.get(), 10, 4);
        QTreeWidgetItem* nvr = Item(t.get(), kTreeDevice, 10);
        DeviceRef(mgr->GetDevice(10))->nTalkChannel = 1;
        CAppContext* ctx = CAppContext::GetInstance();

        Click(t.get(), nvr, 301);
        Click(t.get(), nvr, 303);
        Click(t.get(), nvr, 300);
        ctx->lTalkDevID = 11; // another device talks: its talk stops first
        Click(t.get(), nvr, 302);
        ctx->lTalkDevID = 10;
        Click(t.get(), nvr, 302);
        Click(t.get(), nvr, 310);
        Click(t.get(), nvr, 329);
        QCOMPARE(rec->calls, (QStringList{"sync 10", "names 10 4", "remoteconfig 10", "silence",
                                          "stoptalk 11", "talk 10 2", "stoptalk 10", "close 10:0",
                                          "close 10:1", "close 10:2", "close 10:3", "logout 10"}));
        rec->calls.clear();
        // Ids outside the menus' range, or no id at all, do nothing.
        t->Devicetree->setCurrentItem(nvr);
        for (const QVariant& data :
             {QVariant(304), QVariant(330), QVariant(299), QVariant(QStringLiteral("x"))}) {
            QAction stray;
            stray.setData(data);
            t->Onmenutriggered(&stray);
        }
        t->Onmenutriggered(nullptr);
        QCOMPARE(rec->calls, QStringList());
        // Logged out again: the device menu offers the login.
        mgr->SetDeviceLoginState(10, 0);
        Click(t.get(), nvr, 328);
        QCOMPARE(rec->calls, QStringList{"login 10"});
    }

    void openAllFillsThePanesGroup()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        LogIn(t.get(), 10, 4);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nActiveWnd[0] = 2;
        Click(t.get(), Item(t.get(), kTreeDevice, 10), 307);
        // From the active window to the end of the group of four, then its first panes.
        QCOMPARE(rec->calls, (QStringList{"close 10:0", "open 10:0 s2 w2 f1", "close 10:1",
                                          "open 10:1 s2 w3 f1", "close 10:2", "open 10:2 s2 w0 f1",
                                          "close 10:3", "open 10:3 s2 w1 f1", "active 2"}));

        // 16 channels from a 4-pane layout: the page is asked for 16 panes first.
        LogIn(t.get(), 12, 16);
        rec->calls.clear();
        ctx->nActiveWnd[0] = 0;
        ctx->nLiveShowMode = 1;
        QList<int> asks;
        connect(t.get(), &COrganizationswnd::sig_ChangeWndNum, this, [&](int n) {
            asks << n;
            ctx->nLiveSplit = 16;
        });
        Click(t.get(), Item(t.get(), kTreeDevice, 12), 308);
        QCOMPARE(asks, QList<int>{16});
        QCOMPARE(rec->calls.size(), 33);
        QCOMPARE(rec->calls.at(31), QStringLiteral("open 12:15 s1 w15 f0"));
        QCOMPARE(rec->calls.last(), QStringLiteral("active 0"));
        rec->calls.clear();
        Click(t.get(), Item(t.get(), kTreeDevice, 12), 309);
        QCOMPARE(rec->calls.at(1), QStringLiteral("open 12:0 s2 w0 f0"));
        QVERIFY(!rec->calls.last().startsWith("active"));
    }

    // With the page's video window attached the tree fills the panes it shows: the NVR's channels
    // from pane 4 of nine on, wrapping to panes 1 and 2; more channels than the panes shown are
    // counted in a notice. Channels the user may not watch are left out.
    void openAllFillsThePanesShown()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree(1));
        CPaneron paneron(nullptr, WND_TYPE_LIVE, CAppContext::kLiveWindows);
        t->AttachVideoWindow(&paneron);
        CAppContext* ctx = CAppContext::GetInstance();
        // The page here keeps its split (as for a device of more than 64 channels).
        QList<int> asks;
        connect(t.get(), &COrganizationswnd::sig_ChangeWndNum, this, [&asks](int n) { asks << n; });
        connect(&paneron, &CPaneron::sig_activeWnd, this, [ctx](int pane) { ctx->nActiveWnd[1] = pane; });
        paneron.SetShowWndNo(9);
        paneron.SetActiveWnd(3);
        ctx->nLiveSplit = 4; // another page's split: this page's own counts
        LogIn(t.get(), 12, 16);
        {
            DeviceRef big(mgr->GetDevice(12));
            big->nTotalChannel = 8;
        }
        Click(t.get(), Item(t.get(), kTreeDevice, 12), 308);
        QStringList opens = rec->calls.filter(QStringLiteral("open "));
        QCOMPARE(opens,
                 (QStringList{"open 12:0 s1 w1003 f0", "open 12:1 s1 w1004 f0", "open 12:2 s1 w1005 f0",
                              "open 12:3 s1 w1006 f0", "open 12:4 s1 w1007 f0", "open 12:5 s1 w1008 f0",
                              "open 12:6 s1 w1000 f0", "open 12:7 s1 w1001 f0"}));
        QCOMPARE(rec->calls.last(), QStringLiteral("active 1002"));

        // Twelve channels (one without the Preview right) on the second page of four panes.
        {
            DeviceRef big(mgr->GetDevice(12));
            big->nTotalChannel = 12;
        }
        ctx->strUserName = QStringLiteral("op");
        ctx->mapChannelRight.clear();
        for (int c = 0; c < 12; ++c)
            if (c != 2)
                ctx->mapChannelRight.insert(QStringLiteral("12:%1").arg(c), QStringLiteral("1"));
        ctx->BuildRightsMap();
        paneron.SetShowWndNo(4);
        paneron.OnNextPage();
        QCOMPARE(paneron.CurrentPage(), 1);
        paneron.SetActiveWnd(5);
        rec->calls.clear();
        Click(t.get(), Item(t.get(), kTreeDevice, 12), 308);
        QCOMPARE(asks, QList<int>{12});
        opens = rec->calls.filter(QStringLiteral("open "));
        QCOMPARE(opens, (QStringList{"open 12:0 s1 w1005 f0", "open 12:1 s1 w1006 f0",
                                     "open 12:3 s1 w1007 f0", "open 12:4 s1 w1004 f0"}));
        QCOMPARE(rec->calls.last(), QStringLiteral("notice %1").arg(Translate(kNotFitted).arg(7)));
    }

    void streamEntryOnAChannel()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        LogIn(t.get(), 10, 4);
        QTreeWidgetItem* ch1 = Item(t.get(), kTreeChannel, 10, 1);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nActiveWnd[0] = 5;

        Click(t.get(), ch1, 305); // closed: opens on the main stream in the active window
        SetChannel(10, 1, 1, false);
        Click(t.get(), ch1, 305); // plays main: closes everywhere
        SetChannel(10, 1, 2, false);
        Click(t.get(), ch1, 305); // plays sub: closes and reopens on main
        QCOMPARE(rec->calls,
                 (QStringList{"open 10:1 s1 w5 f0", "close 10:1", "close 10:1", "open 10:1 s1 w5 f0"}));
        QCOMPARE(asked, QStringList());

        // Its windows were all closed a moment ago and the live module has not yet stored the channel
        // as closed: the entry opens it instead of taking it for the stream that plays.
        {
            auto lock = CAppContext::LockWndStates();
            ctx->GetLiveWndState(0, 9)->nState = 0;
        }
        rec->calls.clear();
        Click(t.get(), ch1, 306);
        Click(t.get(), ch1, 305);
        QCOMPARE(rec->calls, (QStringList{"open 10:1 s2 w5 f0", "open 10:1 s1 w5 f0"}));
        SetChannel(10, 1, 2, false);

        // The active window was opened by the tour and records: both questions; Cancel stops all.
        {
            auto lock = CAppContext::LockWndStates();
            CPlayWndInfo* w = ctx->GetLiveWndState(0, 5);
            w->nWndKind = WND_KIND_TOUR;
            w->bLocalRecord = 1;
        }
        rec->calls.clear();
        answer = false;
        Click(t.get(), ch1, 305);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains("polling"));
        QCOMPARE(rec->calls, QStringList());
        answer = true;
        asked.clear();
        Click(t.get(), ch1, 305);
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[1].contains("local record"));
        QCOMPARE(rec->calls, (QStringList{"close 10:1", "open 10:1 s1 w5 f0"}));
    }

    void groupEntries()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        QTreeWidgetItem* hall = Item(t.get(), kTreeGroup, 5);
        Click(t.get(), hall, 321);
        answer = false;
        Click(t.get(), hall, 319);
        answer = true;
        Click(t.get(), hall, 319);
        QCOMPARE(rec->calls, (QStringList{"rename 5", "delgroup 5"}));
        QCOMPARE(asked, (QStringList{"LiveView.Are you sure to delete the groud?",
                                     "LiveView.Are you sure to delete the groud?"}));

        // A renamed group takes its new name on page 0 (its reference) and page 1 (searched).
        std::unique_ptr<COrganizationswnd> t1(NewTree(1));
        ORG_INFO org;
        QCOMPARE(mgr->GetOrg(5, &org), 0);
        std::strcpy(org.szOrgName, "Lobby");
        QCOMPARE(mgr->ModifyOrg(org), 0);
        t->slot_EditGroup(5);
        t1->slot_EditGroup(5);
        QCOMPARE(hall->text(0), QStringLiteral("Lobby"));
        QCOMPARE(hall->toolTip(0), QStringLiteral("Lobby"));
        QCOMPARE(Item(t1.get(), kTreeGroup, 5)->text(0), QStringLiteral("Lobby"));
        t->slot_EditGroup(99); // unknown group: nothing
    }

    // A user of the live view alone (no Devices right), logged in: no group entry is offered on any
    // group or on empty space, and the group actions, the group dialogs' requests and the moves inside
    // the tree that arrive anyway change nothing. The root group offers no delete, and is not
    // deleted, even for the administrator.
    void groupChangesNeedTheDevicesRight()
    {
        const auto dataXml = [this] {
            QFile file(scratch->Path(QStringLiteral("Organization/data.xml")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray dataBefore = dataXml();
        LogInRestrictedUser(
            QStringLiteral("guard"), QStringLiteral("Guard#2026"), MenuRights::kLiveView,
            {{QStringLiteral("10:0"), QStringLiteral("1")}, {QStringLiteral("10:1"), QStringLiteral("1")}});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(CAppContext::GetInstance()->strUserName, QStringLiteral("guard"));
        std::unique_ptr<COrganizationswnd> t(NewTree());
        QTreeWidgetItem* root = Item(t.get(), kTreeGroup, 0);
        QTreeWidgetItem* hall = Item(t.get(), kTreeGroup, 5);
        QTreeWidgetItem* nvr = Item(t.get(), kTreeDevice, 10);
        QVERIFY(root && hall && nvr);
        for (QTreeWidgetItem* group : {root, hall}) {
            Click(t.get(), group, 319);
            QCOMPARE(rec->menu, QStringList());
        }
        rec->trigger = 320;
        t->slot_RClickAddGroup();
        QCOMPARE(rec->menu, QStringList());
        // The actions themselves, as a stray action of an earlier menu would reach them.
        for (QTreeWidgetItem* group : {root, hall}) {
            t->Devicetree->setCurrentItem(group);
            for (int id : {319, 320, 321}) {
                QAction stray;
                stray.setData(id);
                t->Onmenutriggered(&stray);
            }
        }
        // A move inside the tree: the NVR dropped on the root group.
        t->slot_drag(nvr, root);
        QCOMPARE(nvr->parent(), hall);
        QCOMPARE(DeviceRef(mgr->GetDevice(10))->nOrgID, 5);
        QCOMPARE(rec->calls, QStringList());
        QCOMPARE(asked, QStringList());
        QCOMPARE(dataXml(), dataBefore);

        // The administrator: the root group offers its rename only, and its delete is refused.
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->strUserName = QStringLiteral("admin");
        ctx->nUserRight = 0xFFFF;
        ctx->mapChannelRight = ChannelRights::AllChannels();
        ctx->BuildRightsMap();
        Click(t.get(), root, 0);
        QCOMPARE(rec->menu, QStringList{"321:LiveView.Edit Group"});
        t->Devicetree->setCurrentItem(root);
        t->slot_DelGroup_click();
        QCOMPARE(rec->calls, QStringList());
        QCOMPARE(asked, QStringList());
    }

    // Logging the NVR in or out, its clock and its channel names change it for every user: a guard of
    // the live view is offered none of them, and neither their stray actions nor a double-click on the
    // logged-out NVR (or its drop on a pane) send anything; the live view's own entries stay.
    void deviceChangesNeedTheirRights()
    {
        FakeRequestEntry entry;
        LogInRestrictedUser(
            QStringLiteral("guard"), QStringLiteral("Guard#2026"), MenuRights::kLiveView,
            {{QStringLiteral("10:0"), QStringLiteral("1")}, {QStringLiteral("10:1"), QStringLiteral("1")}});
        QVERIFY(!QTest::currentTestFailed());
        std::unique_ptr<COrganizationswnd> t(NewTree());
        QTreeWidgetItem* nvr = Item(t.get(), kTreeDevice, 10);
        QVERIFY(nvr);
        Click(t.get(), nvr, 328);
        QCOMPARE(rec->menu, QStringList());
        QCOMPARE(mgr->GetDeviceLoginState(10), 0);
        t->Devicetree->setCurrentItem(nvr);
        t->OnNMDblclkTree1(t->Devicetree->currentIndex());
        t->slot_DragEvent(nvr, 0);
        LogIn(t.get(), 10, 4);
        Click(t.get(), nvr, 329);
        QCOMPARE(rec->menu, (QStringList{"307:LiveView.Open All Channel", "310:LiveView.Close All Channel"}));
        QCOMPARE(rec->calls, QStringList());
        t->Devicetree->setCurrentItem(nvr);
        for (int id : {300, 301, 303, 328, 329}) {
            QAction stray;
            stray.setData(id);
            t->Onmenutriggered(&stray);
        }
        QCOMPARE(rec->calls, QStringList());
        QCOMPARE(int(entry.Posted().size()), 0);

        // With the Devices right the login, logout and clock are offered, the names with Devices CFG.
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nUserRight = MenuRights::kLiveView | MenuRights::kDevices;
        Click(t.get(), nvr, 301);
        QCOMPARE(rec->menu, (QStringList{"301:LiveView.Sync time", "307:LiveView.Open All Channel",
                                         "310:LiveView.Close All Channel", "329:LiveView.Logout"}));
        ctx->nUserRight = MenuRights::kLiveView | MenuRights::kDevicesCfg;
        Click(t.get(), nvr, 303);
        QCOMPARE(rec->calls, (QStringList{"sync 10", "names 10 4"}));
    }

    void channelNamesRelabel()
    {
        std::unique_ptr<COrganizationswnd> t(NewTree());
        LogIn(t.get(), 10, 5, 1); // four channels, the remote-control channel, one alarm output
        t->slot_RefreshChannelName(10);
        QTreeWidgetItem* nvr = Item(t.get(), kTreeDevice, 10);
        QStringList labels;
        for (int i = 0; i < nvr->childCount(); ++i)
            labels << nvr->child(i)->text(0);
        QCOMPARE(labels, (QStringList{"Channel1", "Channel2", "Channel3", "Channel4",
                                      "LiveView.RemoteControl", "LiveView.Alarm output Channel1"}));

        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        std::strcpy(names.entries[0].szName, "Gate");
        std::strcpy(names.entries[3].szName, "Dock");
        QCOMPARE(mgr->SetDeviceChannelNames(10, names), 0);
        t->slot_GetChannelNameRes(10, -1); // a failed read changes nothing
        QCOMPARE(nvr->child(0)->text(0), QStringLiteral("Channel1"));
        t->slot_RefreshChannelName(10);
        labels.clear();
        for (int i = 0; i < nvr->childCount(); ++i)
            labels << nvr->child(i)->text(0);
        QCOMPARE(labels, (QStringList{"Gate", "LiveView.Channel2", "LiveView.Channel3", "Dock",
                                      "LiveView.RemoteControl", "LiveView.Alarm output Channel1"}));
        QCOMPARE(nvr->child(3)->toolTip(0), QStringLiteral("Dock"));

        t->slot_SetChannelResult(10, 0);
        t->slot_SetChannelResult(10, -1);
        QCOMPARE(rec->calls, QStringList{"notice Config.tip.Set param error!"});
    }

    // The channel-name answers reach the tree's editor only while it waits for that device; a failed
    // read tells the operator once, and another tree's editor, which waits for nothing, stays out of it.
    void channelNamesReachTheEditor()
    {
        FakeRequestEntry entry;
        std::unique_ptr<COrganizationswnd> t(NewTree()), other(NewTree(1));
        LogIn(t.get(), 10, 4);
        CChannelNameWidget* editor = t->ChannelNameEditor();
        editor->show();
        editor->GetChannelName(10, 4);
        QVERIFY(entry.WaitPosted(MSG_CFG_GET_CHANNEL_NAMES));
        other->ChannelNameEditor();

        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        std::strcpy(names.entries[1].szName, "Hall");
        QCOMPARE(mgr->SetDeviceChannelNames(11, names), 0);
        t->slot_RefreshChannelName(11); // another device's names
        QVERIFY(editor->Waiting());
        QCOMPARE(mgr->SetDeviceChannelNames(10, names), 0);
        other->slot_RefreshChannelName(10);
        t->slot_RefreshChannelName(10);
        QVERIFY(!editor->Waiting());
        QCOMPARE(editor->m_edits[1]->text(), QStringLiteral("Hall"));
        QVERIFY(editor->m_edits[1]->isEnabled() && !editor->m_edits[4]->isEnabled());
        QVERIFY(!other->ChannelNameEditor()->m_btnOK->isEnabled());

        editor->GetChannelName(10, 4);
        other->slot_GetChannelNameRes(10, -1);
        t->slot_GetChannelNameRes(10, -1);
        t->slot_GetChannelNameRes(10, -1);
        QCOMPARE(rec->calls, QStringList{"notice Config.tip.Get param error!"});
        QVERIFY(!editor->m_edits[1]->isEnabled() && editor->m_edits[1]->text().isEmpty());
        editor->hide();
    }

    // A channel hidden for lack of the preview right shifts no other channel's name: each item is
    // labelled by its own channel.
    void channelNamesRelabelWithHiddenChannel()
    {
        CAppContext::GetInstance()->strUserName = QStringLiteral("op");
        CAppContext::GetInstance()->mapChannelRight = {{"10:0", "1"}, {"10:2", "1"}, {"10:3", "1"}};
        std::unique_ptr<COrganizationswnd> t(NewTree());
        LogIn(t.get(), 10, 4);
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        std::strcpy(names.entries[2].szName, "Yard");
        QCOMPARE(mgr->SetDeviceChannelNames(10, names), 0);
        t->slot_RefreshChannelName(10);
        QTreeWidgetItem* nvr = Item(t.get(), kTreeDevice, 10);
        QStringList labels;
        for (int i = 0; i < nvr->childCount(); ++i)
            labels << nvr->child(i)->text(0);
        QCOMPARE(labels, (QStringList{"LiveView.Channel1", "Yard", "LiveView.Channel4"}));
    }
};

QTEST_MAIN(TstTreeMenus)
#include "tst_treemenus.moc"
