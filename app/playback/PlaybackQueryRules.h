#pragma once
// The record query pane's rules without widgets: the record type entries and their codes, the checks
// of a search with their message keys, the query records a search sends, the span text, the checked
// channels' first-in-first-out list and the play position a local file reports. Pure functions and a small
// value class; any thread unless said otherwise.
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

#include "PlayRecords.h"

// The panes: mode given to CPlaybackMenuwnd's constructor.
enum PlaybackPaneMode { kDevicePane = 0, kLocalPane = 1 };

// One entry of the record type combo box.
struct RecordTypeEntry {
    const char* key;  // the entry's text key
    const char* icon; // skin picture ("" for the transparent icon)
    int itemData;     // the entry's user data
    bool devicePane;  // offered by the Device pane
    bool localPane;   // offered by the Local pane
};
// In the order the Device pane lists them.
extern const RecordTypeEntry kRecordTypeEntries[6];

// The record type code of an entry's user data (any unknown value gives 0); raised by
// QUEN_RECORD_PICTURE_BASE while pictures are searched.
int RecordTypeCode(int itemData, bool picture);
// The code after switching between Record and Picture: a picture search raises a recording code by
// QUEN_RECORD_PICTURE_BASE, a record search lowers a picture code by it.
int RecordTypeCodeFor(int code, bool picture);
// Every picture query of a several-channel search asks for this type.
constexpr int kMultiPictureRecordType = QUEN_RECORD_PICTURES;
// Each query asks for at most this many entries.
constexpr int kQueryMaxEntries = 320;
// A search checks at most this many channels.
constexpr int kMaxCheckedChannels = 9;

// What the checks of a search found wrong: the message key, or null when the search may go on.
// noChannel is whether the search has no channel to run on (only the one-channel search asks);
// ticksOffline, whether channels are ticked all the same, of a device that is not online (their ticks
// wait for its login out of the tree): then the search says that the device is not online.
const char* QueryCheckFailure(const QDateTime& start, const QDateTime& finish, bool noChannel,
                              bool ticksOffline = false);

// The searched span as text: "yyyy.MM.dd hh:mm:ss-yyyy.MM.dd hh:mm:ss".
QString QuerySpanText(const QDateTime& start, const QDateTime& finish);

// What goes into a query record besides the pane's span and type.
struct QueryTarget {
    int devId = 0;
    int channel = 0;
    uint8_t deviceFlag = 0; // the device's login-answer flag (several-channel queries only)
    QByteArray address;     // the device's address text (UTF-8); cut to fit with its NUL
};
// A zeroed query record filled for target: device flag, device id, channel, the span, the record type
// with the picture flag it stands for (QuenIsPictureRecordType, the plug-in's test of its answers), 320
// entries, the local mark (1 for the Local pane) and the address.
VG_Record_Query_Info MakeQueryRecord(const QueryTarget& target, const QDateTime& start,
                                     const QDateTime& finish, int recordType, bool local);

// The play-by-time span of a day: begin at 00:00:00 of the start's date, end at that date with the
// finish's time of day, position at that date with h:m:s (all seconds since 1970).
struct TimePlaySpan {
    uint32_t dayBegin = 0;
    uint32_t position = 0;
    uint32_t end = 0;
};
TimePlaySpan TimePlaySpanOf(const QDateTime& start, const QDateTime& finish, int hour, int minute,
                            int second);

// The position a local file reports, in thousandths of its length: fraction x 1000 truncated; 0 for a
// value outside 0..1000.
int LocalPlayPermille(double fraction);

// A channel of a device, as a tick of the Device pane names it. The tree's items come and go with the
// device's logins; a tick named this way stays true across them.
struct PlaybackChannelKey {
    int devId = -1;
    int channel = -1;
    bool operator==(const PlaybackChannelKey& o) const { return devId == o.devId && channel == o.channel; }
    bool operator!=(const PlaybackChannelKey& o) const { return !(*this == o); }
};

// The checked channels of the Device pane, in the order they were checked, at most nine: checking a
// tenth pushes out the oldest one. T is the entry type (a value with ==). Not thread-safe (the pane
// guards it).
template <typename T> class CheckedFifo {
public:
    // Keeps the list in step with one item's check box: a checked item not yet listed is appended (the
    // oldest one drops out when nine are listed; it is returned so its box can be cleared), an
    // unchecked listed item leaves the list. Returns the item that dropped out, or T{}.
    T Follow(T item, bool checked)
    {
        const int at = m_items.indexOf(item);
        if (at >= 0) {
            if (!checked)
                m_items.removeAt(at);
            return T{};
        }
        if (!checked)
            return T{};
        T dropped{};
        if (m_items.size() >= kMaxCheckedChannels)
            dropped = m_items.takeFirst();
        m_items.append(item);
        return dropped;
    }
    void Remove(T item) { m_items.removeAll(item); }
    // Removes every entry that pred(entry) accepts; returns how many left.
    template <typename Pred> int RemoveIf(Pred pred) { return int(m_items.removeIf(pred)); }
    bool Contains(T item) const { return m_items.contains(item); }
    const QList<T>& Items() const { return m_items; }
    int Size() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }

private:
    QList<T> m_items;
};
