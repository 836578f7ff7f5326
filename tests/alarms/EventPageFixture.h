#pragma once
// The event list page's tests: an installation tree with a skin and the English language, a data folder
// holding only the root group loaded into a fresh data manager, the logged-in user's name (with every
// right; a test of a restricted user logs one in), and alarms
// made as the main window makes them: entries of the application context's event pool, announced to
// the page by their numbers.
#include <QtTest>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CEventWidget.h"
#include "ChannelRights.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"

class EventPageFixture : public SkinFixture {
public:
    explicit EventPageFixture(int style = 1) : SkinFixture(style, true)
    {
        CDataManager* mgr = LoadScratchData(Tree(), kRootOnlyDataXml);
        QVERIFY(mgr);
        mgr->currentUserName = QStringLiteral("operator");
        // The operator hears of every alarm, as with the administrator's rights.
        Context()->nUserRight = 0xFFFF;
        Context()->mapChannelRight = ChannelRights::AllChannels();
        Context()->mapDeviceRight = ChannelRights::AllChannels();
    }
    ~EventPageFixture() { CDataManager::DestroyInstance(); }

    // A stored device in the root group; its id (> 0).
    static int AddDevice(const char* name, const char* address) { return AddNamedDevice(name, address); }

    // The number of a new pooled alarm entry, filled as the main window's alarm-log insert fills it.
    long Alarm(int devId, int channel, int type, int64_t time = 1'773'100'800) const
    {
        EventEntry* e = Context()->NewEventEntry();
        e->lDevID = devId;
        e->nChannel = uint8_t(channel);
        e->nEventType = uint8_t(type);
        e->nTime = time;
        e->bAlarm = 1;
        e->bReleased = 0;
        return e->nNumber;
    }

    // The page has added every row that arrived (a burst takes several turns of the event loop).
    static bool Settled(const CEventWidget& page)
    {
        return QTest::qWaitFor([&] { return page.waitingRows() == 0; }, 10000);
    }
    // Announces the entry as the main window does and waits until its row is added (or frozen).
    static bool Announce(CEventWidget& page, long entry)
    {
        page.slot_InsertAlarmInfo(entry);
        return Settled(page);
    }

    int Total() const { return Context()->nEventCount[0]; }
    int Unhandled() const { return Context()->nEventCount[1]; }
    int Handled() const { return Context()->nEventCount[2]; }
};
