#pragma once
// The diagnostics of Rivelta.exe and its file writer: Qt's messages (qInfo, qWarning ...) go as lines
// "yyyy-MM-dd hh:mm:ss.zzz <tag> <text>" to one log file, never to the standard streams (the
// controller reads nothing there). An empty path drops them. The file is only ever this OS user's
// regular file (ownfiles::OpenOwnFileToAppend): a link at its name is never written through, and a
// line finds no file then.
//
// Install once, on the main thread, before other threads start; messages may then come from any
// thread (lines are written whole under a lock).
#include <QString>

// The log file of a data folder: <folder>/Rivelta.log, started afresh when it has grown past 4 MiB
// (only this user's regular file is removed).
QString RecorderLogPath(const QString& dataFolder);

void InstallRecorderLog(const QString& path, const char* tag);
