/*
 * Picks a channel's display name: the stored name, returned untrimmed unless it is blank, else the
 * translated label with the channel counted from 1 (channel 0 -> label + "1").
 */
#include "PlaybackNames.h"

#include "CInitLanguage.h"

QString PlaybackChannelName(const QString& storedName, int channel)
{
    if (!storedName.trimmed().isEmpty())
        return storedName;
    return QStringLiteral("%1%2").arg(Translate("PlayBack.Channel")).arg(channel + 1);
}
