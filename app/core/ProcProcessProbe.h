#pragma once
#include "IProcessProbe.h"

// IProcessProbe over /proc: a process matches when /proc/<pid>/exe resolves to the program file.
// Processes of other users (whose exe link cannot be read) never match.
class ProcProcessProbe : public IProcessProbe {
public:
    QList<qint64> FindProcesses(const QString& programPath) const override;
    // Through /proc/net/tcp and the processes' descriptors in /proc/<pid>/fd.
    qint64 FindListener(quint16 port) const override;
    // Through /proc/net/tcp alone.
    bool IsListening(quint16 port) const override;
    // Through /proc/net/tcp and the descriptors of that process only.
    bool HoldsListener(qint64 pid, quint16 port) const override;
    bool IsAlive(qint64 pid) const override;
    bool Kill(qint64 pid) const override;
    // The process holding the local end of the loopback TCP connection from localPort to
    // remotePort (a client connected to one of our ports), 0 when it cannot be seen.
    qint64 FindConnectionOwner(quint16 localPort, quint16 remotePort) const;
    // The user id that owns the local end of that connection (seen for any user's process), -1 when
    // the connection is not found.
    qint64 ConnectionUid(quint16 localPort, quint16 remotePort) const;

    // The state letter of a /proc/<pid>/stat text ('R', 'S', 'Z' ...), 0 when the text is malformed.
    // The command name in parentheses may itself hold blanks and parentheses.
    static char ParseStatState(const QByteArray& statText);
    // The socket inode of the listener on port in a /proc/net/tcp text (127.0.0.1 or every address),
    // empty when there is none.
    static QByteArray ParseListenerInode(const QByteArray& tcpTable, quint16 port);
    // The socket inode of the loopback connection from localPort to remotePort in a /proc/net/tcp
    // text, empty when there is none.
    static QByteArray ParseConnectionInode(const QByteArray& tcpTable, quint16 localPort, quint16 remotePort);
    // The user id of that connection's row, -1 when there is none or its uid column is malformed.
    static qint64 ParseConnectionUid(const QByteArray& tcpTable, quint16 localPort, quint16 remotePort);
};
