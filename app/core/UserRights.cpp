/*
 * Answers each rights question from the application context. HasMenuRight tests the menu-rights
 * mask, and MayOpenPage and MayChange build on it through a page's bit. The channel questions go
 * to ChannelRights::HasRight, either with mapChannelRight under a channel key or with
 * mapDeviceRight under the device id alone. MayHearOfAlarm picks between those two maps by the
 * alarm kind's link type.
 */
#include "UserRights.h"

#include "AlarmLinkItem.h"
#include "CAppContext.h"
#include "ChannelRights.h"
#include "TextKey.h"

namespace UserRights {

bool HasMenuRight(int bit)
{
    // A zero bit never passes, and every bit of a combined value must be held: kAll passes only
    // for a mask with all 16 bits set.
    return bit != 0 && (CAppContext::GetInstance()->nUserRight & bit) == bit;
}

int PageRightBit(tab_type type)
{
    // kSystemCfg and the bits that open no page (kAccess and the like) have no tab here; kTabHome
    // and any value not matched fall through to 0.
    switch (type) {
    case kTabLiveView:
        return MenuRights::kLiveView;
    case kTabEvent:
        return MenuRights::kEvent;
    case kTabPlayback:
        return MenuRights::kPlayback;
    case kTabEmap:
        return MenuRights::kEmap;
    case kTabLog:
        return MenuRights::kLog;
    case kTabDeviceCfg:
        return MenuRights::kDevicesCfg;
    case kTabUsers:
        return MenuRights::kUsers;
    case kTabDevices:
        return MenuRights::kDevices;
    case kTabTourTask:
        return MenuRights::kTourTask;
    case kTabEventCfg:
        return MenuRights::kEventCfg;
    case kTabRecordPlan:
        return MenuRights::kRecordPlan;
    case kTabHome:
        break;
    }
    return 0;
}

bool MayOpenPage(tab_type type)
{
    const int bit = PageRightBit(type);
    // A bit of 0 means the kind opens no page, so the home tab needs no right.
    return bit == 0 || HasMenuRight(bit);
}

bool MaySteer(int devId, int channel)
{
    const QString key = ChannelRights::Key(devId, channel);
    // Either right of the channel is enough; both are looked up under the same key.
    return HasChannelRight(key, ChannelRights::kPreview) || HasChannelRight(key, ChannelRights::kPtz);
}

namespace {
// The page whose right a menu-rights bit is, as the log names it.
const char* PageOfBit(int bit)
{
    // A value that is no single page bit, such as kAccess or a combined mask, is logged as
    // "another" page.
    switch (bit) {
    case MenuRights::kLiveView:
        return "Live View";
    case MenuRights::kPlayback:
        return "Playback";
    case MenuRights::kEvent:
        return "Event";
    case MenuRights::kLog:
        return "Log";
    case MenuRights::kDevices:
        return "Devices";
    case MenuRights::kDevicesCfg:
        return "Devices CFG";
    case MenuRights::kEventCfg:
        return "Event Config";
    case MenuRights::kTourTask:
        return "Tour & Task";
    case MenuRights::kRecordPlan:
        return "Record Plan";
    case MenuRights::kUsers:
        return "Users";
    case MenuRights::kSystemCfg:
        return "System Config";
    case MenuRights::kEmap:
        return "E-Map";
    default:
        return "another";
    }
}
} // namespace

bool MayChange(int bit, const QString& action)
{
    if (HasMenuRight(bit))
        return true;
    const CAppContext* ctx = CAppContext::GetInstance();
    // Logs the refusal before returning false; an empty action is logged as "change a store", and
    // the page name comes from PageOfBit.
    qWarning("refused to %s: the user \"%s\" lacks the right of the %s page; nothing is changed",
             action.isEmpty() ? "change a store" : qUtf8Printable(action), qUtf8Printable(ctx->strUserName),
             PageOfBit(bit));
    return false;
}

bool HasChannelRight(const QString& key, int kind)
{
    return ChannelRights::HasRight(CAppContext::GetInstance()->mapChannelRight, key, kind);
}

bool HasPreviewRight(const QString& key)
{
    return HasChannelRight(key, ChannelRights::kPreview);
}

bool HasPreviewRight(int devId, int channel)
{
    return HasPreviewRight(ChannelRights::Key(devId, channel));
}

bool HasDevicePreviewRight(int devId)
{
    // The device map is keyed by the device id as decimal text, e.g. "12", not by a channel key.
    return ChannelRights::HasRight(CAppContext::GetInstance()->mapDeviceRight, QString::number(devId),
                                   ChannelRights::kPreview);
}

bool MayHearOfAlarm(int devId, int channel, int kind)
{
    // Alarm inputs and whole-device alarms are judged by the device's map, so channel plays no
    // part for them.
    switch (LinkChannelTypeOfKind(kind)) {
    case kLinkAlarmInput:
    case kLinkDevice:
        return HasDevicePreviewRight(devId);
    default:
        // Video-channel kinds, and any other kind, which the alarm filter also takes for a channel's.
        return HasPreviewRight(devId, channel);
    }
}

const char* NoPreviewRightKey()
{
    return TEXT_KEY("LiveView.You have no right to preview this channel.");
}

const char* NoSystemConfigRightKey()
{
    return TEXT_KEY("Main.You have no right to open the system configuration.");
}

const char* NoChangeRightKey()
{
    return TEXT_KEY("Main.You have no right to make this change.");
}

} // namespace UserRights
