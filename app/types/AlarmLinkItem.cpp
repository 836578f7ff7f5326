/*
 * Holds an alarm link item: its settings, its weekly arming schedule and a list of link targets
 * keyed by device ID and channel. Get, Has, Replace and Remove all go through IndexOf, which finds
 * the first target matching both keys, and they return -1 when there is none. GetFirstTarget and
 * GetNextTarget walk the list with m_walk as a cursor. Adding, removing, clearing or copying sets
 * the cursor to kWalkEnd, so after such a call a walk has to restart with GetFirstTarget.
 */
#include "AlarmLinkItem.h"

int LinkChannelTypeOfKind(int kind)
{
    switch (kind) {
    case kAlarmSensor:
        return kLinkAlarmInput;
    case kMotionDetect:
    case kVideoShelter:
    case kVideoLost:
    case kAnalyze:
        return kLinkVideoChannel;
    case kDiskFull:
    case kDiskError:
    case kDisconnect:
        return kLinkDevice;
    default:
        // Any kind not listed here, such as a system alarm, has no link channel type.
        return -1;
    }
}

bool DefenceWeek::IsArmed(int weekday, int secondOfDay) const
{
    if (weekday < 0 || weekday >= kDays)
        return false;
    for (const DefencePeriod& p : day[weekday]) {
        // Periods after the first empty one are never examined. Both ends are inclusive, so a
        // second equal to End counts as armed.
        if (p.IsEmpty())
            return false; // the day's list ends here
        if (p.Begin() <= secondOfDay && secondOfDay <= p.End())
            return true;
    }
    return false;
}

void AlarmLinkItem::ResetSchedule()
{
    schedule = DefenceWeek();
    // Every day's first period gets the end 23:59:59, and the other periods keep their defaults.
    for (auto& periods : schedule.day) {
        periods[0].nEndHour = 23;
        periods[0].nEndMin = 59;
        periods[0].nEndSec = 59;
    }
}

int AlarmLinkItem::CopyFrom(const AlarmLinkItem* other)
{
    // A null source gives -1. Copying from itself returns 0 without changes, and the cursor is not
    // reset.
    if (!other)
        return -1;
    if (other == this)
        return 0;
    nKind = other->nKind;
    nOpen = other->nOpen;
    nEmap = other->nEmap;
    nCapture = other->nCapture;
    nSound = other->nSound;
    schedule = other->schedule;
    nRecord = other->nRecord;
    nTimeBefore = other->nTimeBefore;
    nTimeAfter = other->nTimeAfter;
    nWndCount = other->nWndCount;
    m_targets = other->m_targets;
    m_walk = kWalkEnd;
    return 0;
}

AlarmLinkItem* AlarmLinkItem::Clone() const
{
    return NewCopyOf(*this, nKind);
}

int AlarmLinkItem::AddTarget(AlarmLinkTarget target)
{
    // Duplicates are not checked, and the lookups only ever find the first of two equal keys.
    m_targets.push_back(target);
    m_walk = kWalkEnd;
    return 0;
}

int AlarmLinkItem::IndexOf(int devId, int channel) const
{
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i].nDevID == devId && int(m_targets[i].nChannel) == channel)
            return int(i);
    }
    return -1;
}

int AlarmLinkItem::GetTarget(int devId, int channel, AlarmLinkTarget* out) const
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    if (out)
        *out = m_targets[size_t(i)];
    return 0;
}

bool AlarmLinkItem::HasTarget(int devId, int channel) const
{
    return IndexOf(devId, channel) >= 0;
}

int AlarmLinkItem::ReplaceTarget(int devId, int channel, const AlarmLinkTarget& target)
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    // The list keeps its length, so a walk in progress goes on.
    m_targets[size_t(i)] = target;
    return 0;
}

int AlarmLinkItem::RemoveTarget(int devId, int channel)
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    m_targets.erase(m_targets.begin() + i);
    m_walk = kWalkEnd;
    return 0;
}

void AlarmLinkItem::ClearTargets()
{
    m_targets.clear();
    m_walk = kWalkEnd;
}

int AlarmLinkItem::GetFirstTarget(AlarmLinkTarget* out)
{
    if (m_targets.empty()) {
        m_walk = kWalkEnd;
        return -1;
    }
    m_walk = 0;
    if (out)
        *out = m_targets[0];
    return 0;
}

int AlarmLinkItem::GetNextTarget(AlarmLinkTarget* out)
{
    // A cursor at or past the end stays at kWalkEnd and the walk reports -1.
    if (m_walk >= m_targets.size()) {
        m_walk = kWalkEnd;
        return -1;
    }
    // Example: with two targets, GetFirstTarget gives target 0, the first GetNextTarget gives
    // target 1, and the second returns -1.
    if (++m_walk >= m_targets.size()) {
        m_walk = kWalkEnd;
        return -1;
    }
    if (out)
        *out = m_targets[m_walk];
    return 0;
}

bool AlarmLinkItem::IsWindowUsed(int devId, int channel, int window) const
{
    for (const AlarmLinkTarget& t : m_targets) {
        const bool otherChannel = t.nDevID != devId || int(t.nChannel) != channel;
        // Only a target of another device or channel makes a window used, so the target being
        // edited can keep its own window.
        if (otherChannel && int(t.nWindow) == window)
            return true;
    }
    return false;
}

bool AlarmLinkItem::IsDecoderUsed(int devId, int channel, int decoder, int decoderChannel) const
{
    for (const AlarmLinkTarget& t : m_targets) {
        const bool otherChannel = t.nDevID != devId || int(t.nChannel) != channel;
        // As for windows, the decoder and decoder channel pair counts as used only by another
        // device or channel.
        if (otherChannel && t.nDecoder == decoder && int(t.nDecoderChannel) == decoderChannel)
            return true;
    }
    return false;
}
