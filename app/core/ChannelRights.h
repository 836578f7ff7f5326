#pragma once
// Channel rights of roles and users: a map from a channel key (device id and channel index in
// decimal, joined by ":", e.g. "12:0") to the decimal text of a set of right-kind bits (1 Preview,
// 2 Playback, 4 Backup, 8 PTZ, 16 E_focus). Two marker maps stand in for real ones: "admin" ->
// "admin" grants every channel every right, "add" -> "add" grants nothing.
//
// The functions are pure and run on any thread; what the logged-in user may do is asked of
// UserRights.h.
#include <QMap>
#include <QString>

using ChannelRightsMap = QMap<QString, QString>;

namespace ChannelRights {

// Right kinds 0..4 and their bits (kind k has the bit 1 << k).
enum Kind { kPreview = 0, kPlayback = 1, kBackup = 2, kPtz = 3, kEfocus = 4 };
constexpr int kKinds = 5;
inline int KindBit(int kind)
{
    return kind >= 0 && kind < kKinds ? 1 << kind : 0;
}

QString Key(int devId, int channel);
ChannelRightsMap AllChannels(); // the "admin" marker
ChannelRightsMap NoChannels();  // the "add" marker
bool IsAllChannels(const ChannelRightsMap& map);
bool IsNoChannels(const ChannelRightsMap& map);

// Whether map grants the channel of key the right of kind: the "admin" marker always, the "add"
// marker never, otherwise when the entry's decimal value has the kind's bit.
bool HasRight(const ChannelRightsMap& map, const QString& key, int kind);

// For each source entry: a key target has gets target OR source (both read as decimal), any other is
// inserted as it is.
void OrInto(ChannelRightsMap& target, const ChannelRightsMap& source);
// For each user entry: role value AND user value when the role has the key, else "0" (the entry
// stays). Role entries the user lacks are not added.
void AndWithRole(const ChannelRightsMap& role, ChannelRightsMap& user);

} // namespace ChannelRights
