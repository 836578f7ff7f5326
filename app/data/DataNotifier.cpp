/*
 * Turns each change announcement into its matching signal. Instance() makes the single notifier
 * and moves it to the application's thread. Every announcing method wraps its emit in a lambda,
 * and Announce runs that lambda at once when called on the notifier's thread, or posts it to that
 * thread.
 */
#include "DataNotifier.h"

#include <QCoreApplication>
#include <QThread>

DataNotifier* DataNotifier::Instance()
{
    // Made on whatever thread asks first; moved to the application's thread so that queued emissions
    // run there.
    static DataNotifier* notifier = [] {
        // Initialising a function-local static runs once, even when several threads make the first
        // call together, so only one notifier is ever made.
        auto* made = new DataNotifier;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return notifier;
}

template <typename Emit> void DataNotifier::Announce(Emit emitSignal)
{
    // A direct emit makes receivers run before the call returns. A posted lambda runs only when
    // the notifier thread's event loop handles it, and lambdas posted by one thread run in the
    // order they were posted.
    if (QThread::currentThread() == thread())
        emitSignal();
    else
        QMetaObject::invokeMethod(this, std::move(emitSignal), Qt::QueuedConnection);
}

void DataNotifier::DeviceAdded(int devId)
{
    // Ids are captured by value, so a queued lambda keeps its own copies after this call returns.
    Announce([this, devId] { emit sig_DeviceAdded(devId); });
}

void DataNotifier::DeviceRemoving(int devId, int groupId)
{
    Announce([this, devId, groupId] { emit sig_DeviceRemoving(devId, groupId); });
}

void DataNotifier::DeviceChanged(int devId)
{
    Announce([this, devId] { emit sig_DeviceChanged(devId); });
}

void DataNotifier::DeviceMoving(int devId, int newGroupId)
{
    Announce([this, devId, newGroupId] { emit sig_DeviceMoving(devId, newGroupId); });
}

void DataNotifier::GroupAdded(int groupId)
{
    Announce([this, groupId] { emit sig_GroupAdded(groupId); });
}

void DataNotifier::GroupChanged(int groupId)
{
    Announce([this, groupId] { emit sig_GroupChanged(groupId); });
}

void DataNotifier::GroupMoved(int childId, int parentId)
{
    Announce([this, childId, parentId] { emit sig_GroupMoved(childId, parentId); });
}

void DataNotifier::GroupRemoved(int groupId)
{
    Announce([this, groupId] { emit sig_GroupRemoved(groupId); });
}

void DataNotifier::DeviceLoggedIn(int devId)
{
    Announce([this, devId] { emit sig_DeviceLoggedIn(devId); });
}

void DataNotifier::DeviceLoggedOut(int devId, int groupId)
{
    Announce([this, devId, groupId] { emit sig_DeviceLoggedOut(devId, groupId); });
}

void DataNotifier::LoginStateChanged(int devId)
{
    Announce([this, devId] { emit sig_LoginStateChanged(devId); });
}

void DataNotifier::DeviceChannelsKnown(int devId, int channels, int alarmOutputs, bool ipc)
{
    Announce([=] { emit sig_DeviceChannelsKnown(devId, channels, alarmOutputs, ipc); });
}

void DataNotifier::DeviceIconChanged(int devId, int image, bool ipc)
{
    Announce([=] { emit sig_DeviceIconChanged(devId, image, ipc); });
}

void DataNotifier::ChannelIconChanged(int devId, int channel, int image, bool ipc, bool alarmOutput)
{
    Announce([=] { emit sig_ChannelIconChanged(devId, channel, image, ipc, alarmOutput); });
}

void DataNotifier::ViewsChanged()
{
    Announce([this] { emit sig_ViewsChanged(); });
}
