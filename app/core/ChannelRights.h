#pragma once
// The live-preview right of the logged-in user for one channel. The channel-rights map holds
// "device id:channel" -> the rights number as decimal text; the administrator's map is the single
// entry "admin" -> "admin", which passes every check.
//
// Threads: the GUI thread (the login fills the context's map on that thread).
#include <QMap>
#include <QString>

// The channel key of the rights map: device id, ":", channel number.
QString ChannelRightKey(int devId, int channel);
// True when the map holds "admin" -> "admin", or when the key's value read as a decimal number has
// bit 0 (live preview) set.
bool HasPreviewRight(const QMap<QString, QString>& rights, const QString& key);
// The same against the logged-in user's map in the application context.
bool HasPreviewRight(const QString& key);
