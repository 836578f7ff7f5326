#pragma once
// How the playback pages name a channel: its stored name, or, when the device stores none for it (an
// empty name, or a channel beyond the device's name table), the translation of "PlayBack.Channel"
// followed by the channel's number counted from 1. Any thread after the language is loaded.
#include <QString>

QString PlaybackChannelName(const QString& storedName, int channel);
