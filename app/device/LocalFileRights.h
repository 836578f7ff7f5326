#pragma once
// Whether the logged-in user may play a local file: the one rule for every road that plays or shows a
// file of the disk on the playback page (the open-file button, the download list's Open, the Local
// pane's results) and for the playback handle, which opens the file.
//
// The Local pane shows the files of a channel only to a user with the Playback right on that channel.
// A file judged here is held to the same. A file in one of the program's recording folders (the storage
// folders of manual recordings, downloads, the record plan and pictures), by its path as given (".."
// resolved) or once links are resolved, needs the Playback right on:
// - the device and channel the recording index (StoryageInfo.db) holds for it, where the index knows the
//   file: a renamed device's recordings stay its own;
// - otherwise the channels its name names of a stored device (RecordFileChannels, its name part compared
//   with the device's name and address as recordings name them), every reading of the name;
// - otherwise (a name of no such form, a device no longer stored) every channel: only a user who may play
//   back every channel of every stored device (or "admin") plays it.
// Both the path as given and the file a link leads to are judged. A file outside the recording folders
// passes: any user with the Playback page plays it.
//
// Threads: any thread after the login (it reads the context's folders and rights, the data manager's
// devices under their locks and the recording index on the calling thread's connection).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

bool MayPlayLocalFile(const QString& path);
// The device channels (device id, channel) a local file is judged by, wherever it lies: those the
// recording index holds for it, else those its name names of the stored devices; empty when nothing
// tells (the file then needs the Playback right on every channel where a recording folder holds it).
// A file made from a playback window's picture is indexed with the channels of what the window plays.
QList<QPair<int, int>> LocalFileChannels(const QString& path);
// The first of the paths the user may not play, or an empty text when it may play them all (the devices
// and the index are read once for all of them).
QString FirstLocalFileRefused(const QStringList& paths);
// The refusal the operator reads for the path ("You have no right ...: <file name>"), translated: the
// file's name, which names the channel, fits the message box where a whole path would be cut.
QString NoLocalFileRightText(const QString& path);
