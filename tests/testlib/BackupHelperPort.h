#pragma once
// The backup helper's fixed command port 127.0.0.1:9800 as tests and benchmarks see it: whether it is
// free or answered, and one command sent as the controller sends it (one line on a connection of its
// own, one reply line back). Main thread; each call waits at most the time given.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

constexpr quint16 kBackupHelperPort = 9800;

// Nothing listens on the port (a test may take it).
inline bool HelperPortFree()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, kBackupHelperPort);
}

// Something accepts connections on the port.
inline bool HelperListening(int waitMs = 200)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, kBackupHelperPort);
    return s.waitForConnected(waitMs);
}

// "qprocess::<name>\n" sent; the reply line with its line feed, what came before the helper closed the
// connection, or empty when there was no connection.
inline QByteArray HelperCommand(const char* name, int waitMs = 5000)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, kBackupHelperPort);
    if (!s.waitForConnected(waitMs))
        return QByteArray();
    s.write(QByteArray("qprocess::") + name + '\n');
    QByteArray reply;
    (void)QTest::qWaitFor(
        [&] {
            s.waitForReadyRead(50);
            reply += s.readAll();
            return reply.endsWith('\n') || s.state() != QAbstractSocket::ConnectedState;
        },
        waitMs);
    return reply;
}
