/*
 * Builds channel keys, the two marker maps and the right checks, and merges rights maps: OrInto
 * unites two grants, and AndWithRole narrows a user's entries to what the role allows.
 */
#include "ChannelRights.h"

namespace ChannelRights {

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdd = QStringLiteral("add");

int Value(const QString& text)
{
    // "abc" and the marker text "admin" both read as 0.
    return text.toInt(); // decimal; a text that is no number grants nothing
}

} // namespace

QString Key(int devId, int channel)
{
    return QStringLiteral("%1:%2").arg(devId).arg(channel);
}

ChannelRightsMap AllChannels()
{
    return {{kAdmin, kAdmin}};
}

ChannelRightsMap NoChannels()
{
    return {{kAdd, kAdd}};
}

bool IsAllChannels(const ChannelRightsMap& map)
{
    // value() gives an empty string for a missing key, so a map without the marker is no "admin"
    // map.
    return map.value(kAdmin) == kAdmin;
}

bool IsNoChannels(const ChannelRightsMap& map)
{
    return map.value(kAdd) == kAdd;
}

bool HasRight(const ChannelRightsMap& map, const QString& key, int kind)
{
    // The "admin" marker is tested first, so a map holding both markers grants everything.
    if (IsAllChannels(map))
        return true;
    if (IsNoChannels(map))
        return false;
    const auto it = map.constFind(key);
    // Value "3" with kind 1: bit 2, 3 & 2 = 2, granted; a kind outside 0..4 gives bit 0 and is
    // refused.
    return it != map.constEnd() && (Value(*it) & KindBit(kind)) != 0;
}

void OrInto(ChannelRightsMap& target, const ChannelRightsMap& source)
{
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        auto found = target.find(it.key());
        if (found != target.end())
            *found = QString::number(Value(*found) | Value(*it));
        else
            target.insert(it.key(), *it);
    }
}

void AndWithRole(const ChannelRightsMap& role, ChannelRightsMap& user)
{
    for (auto it = user.begin(); it != user.end(); ++it) {
        const auto found = role.constFind(it.key());
        *it = found != role.constEnd() ? QString::number(Value(*found) & Value(*it)) : QStringLiteral("0");
    }
}

} // namespace ChannelRights
