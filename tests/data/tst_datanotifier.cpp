// The data notifier's contract: each announcement gives its own signal with its arguments, at once on
// the GUI thread; announcements made on another thread arrive on the GUI thread, in the order they
// were made, only once the GUI thread's event loop runs; the notifier lives on the GUI thread even
// when another thread asks for it first.
#include <QCoreApplication>
#include <QtTest>
#include <functional>
#include <thread>

#include "DataNotifier.h"
#include "SignalLog.h"

namespace {

// Every signal of the notifier, under a short name.
void WatchAll(SignalLog& log)
{
    DataNotifier* n = DataNotifier::Instance();
    log.Watch(n, &DataNotifier::sig_DeviceAdded, "deviceAdded");
    log.Watch(n, &DataNotifier::sig_DeviceRemoving, "deviceRemoving");
    log.Watch(n, &DataNotifier::sig_DeviceChanged, "deviceChanged");
    log.Watch(n, &DataNotifier::sig_DeviceMoving, "deviceMoving");
    log.Watch(n, &DataNotifier::sig_GroupAdded, "groupAdded");
    log.Watch(n, &DataNotifier::sig_GroupChanged, "groupChanged");
    log.Watch(n, &DataNotifier::sig_GroupMoved, "groupMoved");
    log.Watch(n, &DataNotifier::sig_GroupRemoved, "groupRemoved");
    log.Watch(n, &DataNotifier::sig_DeviceLoggedIn, "loggedIn");
    log.Watch(n, &DataNotifier::sig_DeviceLoggedOut, "loggedOut");
    log.Watch(n, &DataNotifier::sig_LoginStateChanged, "loginState");
    log.Watch(n, &DataNotifier::sig_DeviceChannelsKnown, "channelsKnown");
    log.Watch(n, &DataNotifier::sig_DeviceIconChanged, "deviceIcon");
    log.Watch(n, &DataNotifier::sig_ChannelIconChanged, "channelIcon");
    log.Watch(n, &DataNotifier::sig_ViewsChanged, "views");
}

// Every announcement once, with distinct arguments, and the lines they must give.
struct Announcement {
    std::function<void(DataNotifier*)> call;
    QString line;
};
const std::vector<Announcement>& Announcements()
{
    static const std::vector<Announcement> all{
        {[](DataNotifier* n) { n->DeviceAdded(3); }, "deviceAdded(3)"},
        {[](DataNotifier* n) { n->DeviceRemoving(3, 7); }, "deviceRemoving(3,7)"},
        {[](DataNotifier* n) { n->DeviceChanged(4); }, "deviceChanged(4)"},
        {[](DataNotifier* n) { n->DeviceMoving(4, 9); }, "deviceMoving(4,9)"},
        {[](DataNotifier* n) { n->GroupAdded(11); }, "groupAdded(11)"},
        {[](DataNotifier* n) { n->GroupChanged(12); }, "groupChanged(12)"},
        {[](DataNotifier* n) { n->GroupMoved(12, 11); }, "groupMoved(12,11)"},
        {[](DataNotifier* n) { n->GroupRemoved(13); }, "groupRemoved(13)"},
        {[](DataNotifier* n) { n->DeviceLoggedIn(5); }, "loggedIn(5)"},
        {[](DataNotifier* n) { n->DeviceLoggedOut(5, 2); }, "loggedOut(5,2)"},
        {[](DataNotifier* n) { n->LoginStateChanged(5); }, "loginState(5)"},
        {[](DataNotifier* n) { n->DeviceChannelsKnown(5, 8, 2, true); }, "channelsKnown(5,8,2,true)"},
        {[](DataNotifier* n) { n->DeviceIconChanged(6, 1, false); }, "deviceIcon(6,1,false)"},
        {[](DataNotifier* n) { n->ChannelIconChanged(6, 3, 2, false, true); },
         "channelIcon(6,3,2,false,true)"},
        {[](DataNotifier* n) { n->ViewsChanged(); }, "views()"},
    };
    return all;
}

QStringList AllLines()
{
    QStringList lines;
    for (const Announcement& a : Announcements())
        lines << a.line;
    return lines;
}

} // namespace

class TstDataNotifier : public QObject {
    Q_OBJECT
private slots:
    // Runs first, while no notifier exists yet: the one made on a worker thread still delivers on the
    // GUI thread.
    void madeOnAnotherThreadLivesOnTheGuiThread()
    {
        DataNotifier* made = nullptr;
        std::thread worker([&] { made = DataNotifier::Instance(); });
        worker.join();
        QCOMPARE(made, DataNotifier::Instance());
        QCOMPARE(made->thread(), qApp->thread());
    }

    void eachAnnouncementGivesItsSignalAtOnceOnTheGuiThread()
    {
        SignalLog log;
        WatchAll(log);
        for (const Announcement& a : Announcements()) {
            a.call(DataNotifier::Instance());
            QCOMPARE(log.lines.value(log.lines.size() - 1), a.line); // before the call returned
        }
        QCOMPARE(log.lines, AllLines());
        for (QThread* t : log.threads)
            QCOMPARE(t, qApp->thread());
    }

    // A worker's announcements: nothing before the GUI thread's loop runs, then all of them there,
    // in the worker's order.
    void announcementsFromAnotherThreadArriveQueuedInOrder()
    {
        SignalLog log;
        WatchAll(log);
        std::thread worker([] {
            for (const Announcement& a : Announcements())
                a.call(DataNotifier::Instance());
        });
        worker.join();
        QVERIFY(log.lines.isEmpty());
        QTRY_COMPARE(log.lines, AllLines());
        for (QThread* t : log.threads)
            QCOMPARE(t, qApp->thread());
    }
};

QTEST_GUILESS_MAIN(TstDataNotifier)
#include "tst_datanotifier.moc"
