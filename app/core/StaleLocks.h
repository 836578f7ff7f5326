#pragma once
// Lock files that a killed process leaves beside a file it was saving: Qt's settings writer holds
// "<file>.lock" (QLockFile's form: the process id, the program's name and the host, a line each)
// while it writes, and a kill during a configuration save or restore leaves it behind. A stale lock
// makes the next writer of the file wait for it to age; start-up removes the lock of Config.ini
// when no running process holds it.
//
// Plain functions; any thread.
#include <QString>

// Removes the lock file at lockPath when no running process of this host holds it: its process has
// ended, its number is this process's own (no lock is held before start-up writes anything) or now
// belongs to another program, or its content cannot be read as a lock. A lock of a running process
// of the same program, or of another host, is kept. True when a lock was removed.
bool RemoveStaleLockFile(const QString& lockPath);

// Start-up: the stale lock of the data folder's Config.ini, if any (RemoveStaleLockFile).
void RemoveStaleConfigLock(const QString& dataFolder);
