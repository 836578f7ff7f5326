#pragma once
#include <QHostAddress>

#include "IProcessProbe.h"

// IProcessProbe over /proc: a process matches when /proc/<pid>/exe resolves to the program file.
// Processes of other users (whose exe link cannot be read) never match.
class ProcProcessProbe : public IProcessProbe {
public:
    QList<qint64> FindProcesses(const QString& programPath) const override;
    // Through /proc/net/tcp, /proc/net/tcp6 and the processes' descriptors in /proc/<pid>/fd. A
    // listener on :: counts only when 127.0.0.1:port cannot be bound beside it (LoopbackPortBindable):
    // one with IPV6_V6ONLY leaves the port to the helper.
    qint64 FindListener(quint16 port) const override;
    // Through /proc/net/tcp and /proc/net/tcp6 alone (and the bind for a listener on ::).
    bool IsListening(quint16 port) const override;
    // Through /proc/net/tcp, /proc/net/tcp6 and the descriptors of that process only.
    bool HoldsListener(qint64 pid, quint16 port) const override;
    // By /proc/<pid>/stat (a zombie counts as ended); where that cannot be read, by kill(pid, 0): a
    // process is dead only when the system says it does not exist (ESRCH), otherwise taken as running.
    bool IsAlive(qint64 pid) const override;
    bool Kill(qint64 pid) const override;
    // The process holding the client's end of the TCP connection from client:clientPort to
    // server:serverPort (a client connected to one of our ports, from any local address, over IPv4 or
    // IPv6), 0 when it cannot be seen.
    qint64 FindConnectionOwner(const QHostAddress& client, quint16 clientPort, const QHostAddress& server,
                               quint16 serverPort) const;
    // The user id that owns the client's end of that connection (seen for any user's process), -1 when
    // the connection is not found.
    qint64 ConnectionUid(const QHostAddress& client, quint16 clientPort, const QHostAddress& server,
                         quint16 serverPort) const;

    // The state letter of a /proc/<pid>/stat text ('R', 'S', 'Z' ...), 0 when the text is malformed.
    // The command name in parentheses may itself hold blanks and parentheses.
    static char ParseStatState(const QByteArray& statText);

    // The texts below are /proc/net/tcp and /proc/net/tcp6 (either, or one after the other). Their
    // addresses are the kernel's hexadecimal words; an IPv4 address in tcp6 is IPv4-mapped
    // (::ffff:a.b.c.d), and IPv4 and IPv6 rows compare alike.
    // The socket inode of the listener on port that takes connections to 127.0.0.1: on 127.0.0.1, on
    // every IPv4 address, or, when anyIPv6TakesIPv4, on every IPv6 address (::, which takes IPv4 too
    // unless the listener set IPV6_V6ONLY: the text does not tell); the first in the text, empty when
    // there is none.
    static QByteArray ParseListenerInode(const QByteArray& tcpTables, quint16 port,
                                         bool anyIPv6TakesIPv4 = true);
    // Whether this process can bind 127.0.0.1:port now the way the helper's listener binds it
    // (SO_REUSEADDR): false while a listener there, on 0.0.0.0 or on :: with both stacks holds it. The
    // socket is closed again at once and never listens.
    static bool LoopbackPortBindable(quint16 port);
    // The client's end of a connection: its socket inode (empty when there is none, or when no process
    // holds it any more) and its user id (-1 when the column is malformed).
    struct SocketRow {
        QByteArray inode;
        qint64 uid = -1;
    };
    static SocketRow ParseConnection(const QByteArray& tcpTables, const QHostAddress& client,
                                     quint16 clientPort, const QHostAddress& server, quint16 serverPort);
};
