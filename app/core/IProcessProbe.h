#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// Finds running programs and ends them: the backup controller's view of the process table, kept
// behind an interface so that tests can stand in for it. Any thread; implementations keep no state.
class IProcessProbe {
public:
    virtual ~IProcessProbe() = default;
    // Process ids of live (not zombie) processes, other than this one, whose program file is
    // `programPath` (absolute).
    virtual QList<qint64> FindProcesses(const QString& programPath) const = 0;
    // The process whose listener keeps 127.0.0.1:port from the helper (on 127.0.0.1, on every IPv4
    // address, or on :: taking IPv4 too), 0 when none is found (or its owner cannot be seen).
    virtual qint64 FindListener(quint16 port) const = 0;
    // Whether anything listens on the local TCP port, also a process whose owner cannot be seen
    // (another user's).
    virtual bool IsListening(quint16 port) const { return FindListener(port) != 0; }
    // Whether the process holds the listener on the local TCP port.
    virtual bool HoldsListener(qint64 pid, quint16 port) const
    {
        return pid > 0 && FindListener(port) == pid;
    }
    // Whether the process still lives (a zombie counts as ended).
    virtual bool IsAlive(qint64 pid) const = 0;
    // Ends the process at once (SIGKILL); false when it could not be signalled.
    virtual bool Kill(qint64 pid) const = 0;
};
