#pragma once
// The channel-name editor's rules apart from its widgets (CChannelNameWidget shows them): a device's
// block of 32 names shown in two pages of 16 places, what each place shows, which page buttons are
// there, and how a page's texts go back into the block.
//
// - Place p of page 0 holds entry p (channel p + 1), of page 1 entry p + 16 (channel p + 17); a place
//   whose entry is not below the device's channel count is disabled and empty. Channels beyond 32
//   cannot be named.
// - A name is at most kNameChars characters and kNameBytes bytes of UTF-8, so that it always leaves
//   its 128-byte field a terminator; both limits cut between characters.
// - Saving a page rebuilds each changed field whole (nothing of a longer old name stays behind it);
//   a text that is still what the place showed keeps the stored name as it is, so a name longer than
//   an edit holds survives when the operator left it alone. Channel words are never changed.
//
// Plain functions without state; any thread.
#include <QString>
#include <QStringList>

#include "QuenSDK.h"

namespace ChannelNameRules {

constexpr int kPlaces = 16;     // places of a page
constexpr int kPages = 2;       // pages of the 32 entries
constexpr int kNameChars = 32;  // characters a name edit takes
constexpr int kNameBytes = 127; // UTF-8 bytes of a name: the 128-byte field keeps a terminator

struct Place {
    int channel = 0;      // the number the label shows (1-based)
    bool enabled = false; // the device has this channel
    QString text;         // the name shown (empty when disabled)
};

struct PageButtons {
    bool visible = false; // "<" and ">" are there at all (more than one page of channels)
    bool previous = false;
    bool next = false;
};

// The entry of place p on a page.
int EntryOf(int page, int place);
// What an edit shows of an entry's name: its UTF-8 up to its first zero or the field's end, cut to
// kNameChars characters and kNameBytes bytes.
QString ShownName(const VG_CHANNELNAME_ENTRY& entry);
// Place p of a page for a device of channelCount channels.
Place PlaceOf(const VG_CHANNELNAME_CFG& block, int channelCount, int page, int place);
PageButtons ButtonsOf(int channelCount, int page);
// Stores the texts of a page's places (kPlaces texts; missing ones count as unchanged) into the
// block, as described above.
void SavePage(VG_CHANNELNAME_CFG* block, int channelCount, int page, const QStringList& texts);
// The text cut to the name limits.
QString FitName(const QString& text);

} // namespace ChannelNameRules
