/*
 * Runs the helper's loopback command port. Each accepted connection is checked to belong to a
 * process of this user, its single line is parsed with commandline, the matching Actions callback
 * runs, and a reply is written, after an optional delay, before the connection closes. A timer
 * watches whether the starting parent still exists; once it is gone, the helper quits after the
 * grace time passes without a command. Test knobs read from the environment change the reply path:
 * crash, no reply, slow, garbage or split replies.
 */
#include "CommandServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <unistd.h>

#include "CommandLine.h"
#include "ProcProcessProbe.h"

namespace {

constexpr quint16 kPort = 9800;
constexpr int kWatchMs = 1000; // how often the helper looks whether its parent still runs

} // namespace

CommandServer::Knobs CommandServer::ReadKnobs()
{
    Knobs k;
    k.commandLog = qEnvironmentVariable("RIVELTA_COMMAND_LOG");
    k.ignoreQuit = qEnvironmentVariableIntValue("RIVELTA_IGNORE_QUIT") != 0;
    k.crashOn = qgetenv("RIVELTA_CRASH");
    k.noReply = qEnvironmentVariableIntValue("RIVELTA_NO_REPLY") != 0;
    // Negative delays are clamped to 0.
    k.slowMs = qMax(0, qEnvironmentVariableIntValue("RIVELTA_SLOW_MS"));
    k.garbage = qEnvironmentVariableIntValue("RIVELTA_GARBAGE") != 0;
    k.split = qEnvironmentVariableIntValue("RIVELTA_SPLIT") != 0;
    // Only a positive value replaces the default grace of 30000 ms; 0 or an unparsable value keeps
    // the default.
    if (qEnvironmentVariableIntValue("RIVELTA_ORPHAN_MS") > 0)
        k.orphanGraceMs = qEnvironmentVariableIntValue("RIVELTA_ORPHAN_MS");
    return k;
}

// Without a given parent, the parent at construction time is watched. WatchController compares
// getppid against it, and getppid changes once that process ends and the helper is reparented.
CommandServer::CommandServer(const Knobs& knobs, const Actions& actions)
    : m_knobs(knobs), m_actions(actions), m_parent(knobs.parent > 0 ? knobs.parent : ::getppid())
{
    connect(&m_server, &QTcpServer::newConnection, this, &CommandServer::OnNewConnection);
    connect(&m_watch, &QTimer::timeout, this, &CommandServer::WatchController);
    // The poll interval is a quarter of the grace, at least 1 ms and at most 1000 ms: a 30000 ms
    // grace polls every second, a 200 ms grace every 50 ms.
    m_watch.start(std::min(kWatchMs, std::max(1, knobs.orphanGraceMs / 4)));
}

void CommandServer::WatchController()
{
    if (::getppid() == m_parent)
        return;
    // m_alone starts once, on the first tick that finds the parent gone, and is never restarted.
    if (!m_alone.isValid()) {
        m_alone.start();
        qWarning(
            "rivelta: the program that started it ended; it goes on only while a controller asks for it");
    }
    // Taking the shorter of the two times gives a helper the full grace after its parent goes,
    // even if the last command came much earlier, and each later command restarts the count.
    const qint64 quiet =
        m_lastCommand.isValid() ? std::min(m_lastCommand.elapsed(), m_alone.elapsed()) : m_alone.elapsed();
    if (quiet < m_knobs.orphanGraceMs)
        return;
    qWarning("rivelta: no controller asked for %lld ms; ending", static_cast<long long>(quiet));
    // The timer is stopped so that no further tick calls Quit again before the loop ends.
    m_watch.stop();
    Quit();
}

QByteArray CommandServer::StateReply() const
{
    switch (m_actions.state()) {
    case RecorderState::Recording:
        return "qprocess::start\n";
    case RecorderState::Paused:
        return "qprocess::pause\n";
    case RecorderState::NoSpace:
        return "qprocess::diskfull\n";
    case RecorderState::NoChannels:
        return "qprocess::nochannel\n";
    case RecorderState::EmptyWeek:
        return "qprocess::noweek\n";
    case RecorderState::NoFolder:
        return "qprocess::nofolder\n";
    }
    // Reached only for a state value outside the listed cases.
    return "qprocess::start\n";
}

bool CommandServer::Listen()
{
    return m_server.listen(QHostAddress::LocalHost, kPort);
}

void CommandServer::OnNewConnection()
{
    // Loops until nextPendingConnection returns null, so every queued connection is handled in
    // this call.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Only this user's processes have a say over this user's recordings: a connection from another
        // user's process, or one whose process cannot be found (over IPv4 or IPv6, from any local
        // address), is closed unread.
        const ProcProcessProbe probe;
        // A negative uid means the socket's owner process could not be found; any uid other than
        // this process's own is refused.
        const qint64 uid = probe.ConnectionUid(socket->peerAddress(), socket->peerPort(),
                                               socket->localAddress(), socket->localPort());
        if (uid != qint64(::getuid())) {
            const QString from =
                QStringLiteral("%1 port %2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
            if (uid < 0) {
                qWarning(
                    "rivelta: a connection from %s refused: its process cannot be found; commands are taken "
                    "from user %lld only",
                    qPrintable(from), static_cast<long long>(::getuid()));
            } else {
                // The owner's pid is looked up only to name it in the warning.
                const qint64 pid = probe.FindConnectionOwner(socket->peerAddress(), socket->peerPort(),
                                                             socket->localAddress(), socket->localPort());
                qWarning("rivelta: a connection from %s (user %lld, process %lld) refused; commands are "
                         "taken from user %lld only",
                         qPrintable(from), static_cast<long long>(uid), static_cast<long long>(pid),
                         static_cast<long long>(::getuid()));
            }
            // abort drops the connection unread. deleteLater frees the socket, because no
            // disconnected handler has been connected for it yet.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // An accepted socket frees itself on disconnect, whichever path closes it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    }
}

void CommandServer::OnReadyRead(QTcpSocket* socket)
{
    // After a connection's single line has been taken, later bytes are read and discarded so they
    // do not pile up in the buffer.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // peek leaves the bytes in the socket, so a partial line waits for the next readyRead. Asking
    // for one byte over the limit lets ReadLine tell a too-long line from one that only lacks its
    // line feed.
    const commandline::Input in = commandline::ReadLine(socket->peek(commandline::kMaxLineBytes + 1));
    if (in.kind == commandline::Input::Wait)
        return;
    if (in.kind == commandline::Input::Drop) {
        socket->abort();
        return;
    }
    // Only the line is consumed; any bytes after it are discarded on the next readyRead.
    socket->skip(in.used);
    const QByteArray& line = in.line;
    // Marked before the actions run, so any later line on this connection is ignored.
    socket->setProperty("answered", true);
    // Any whole line, even an unknown one, restarts the orphan grace count.
    m_lastCommand.start();
    LogCommand(line);
    if (!m_knobs.crashOn.isEmpty() && commandline::NameOf(line) == m_knobs.crashOn) {
        // SIGKILL cannot be caught, so the helper ends with no reply and no cleanup.
        std::raise(SIGKILL);
    }
    bool quit = false;
    QByteArray reply;
    switch (commandline::CommandOf(line)) {
    case commandline::Command::Start:
    case commandline::Command::Resume:
        m_actions.setRecording(true);
        reply = StateReply();
        break;
    case commandline::Command::Pause:
        m_actions.setRecording(false);
        reply = "qprocess::pause\n";
        break;
    case commandline::Command::Restart:
        // After the reply is on its way: logging devices out and in again may take a while.
        m_actions.setRecording(true);
        // setRecording takes effect at once; restart runs later from the event loop, not inside
        // this handler.
        QTimer::singleShot(0, this, [this] { m_actions.restart(); });
        reply = "qprocess::start\n";
        break;
    case commandline::Command::Status:
        reply = StateReply();
        break;
    case commandline::Command::Quit:
        reply = "qprocess::quite\n";
        // With RIVELTA_IGNORE_QUIT the reply still goes out, but the loop keeps running.
        quit = !m_knobs.ignoreQuit;
        LogQuitSender(socket);
        break;
    case commandline::Command::Unknown:
        // An unknown name gets no reply; the disconnected connection then frees the socket.
        socket->disconnectFromHost();
        return;
    }
    if (m_knobs.garbage) {
        reply = "qprocess::bogus\n";
    }
    if (m_knobs.noReply) {
        // With no reply the connection stays open, but a quit still ends the helper.
        if (quit) {
            Quit();
        }
        return;
    }
    // The QPointer becomes null if the socket is deleted while the reply waits, for instance when
    // the client closes, so the delayed call never touches a freed socket; a quit is still carried
    // out in that case.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(m_knobs.slowMs, this, [this, guard, reply, quit] {
        if (guard) {
            Reply(guard, reply, quit);
        } else if (quit) {
            Quit();
        }
    });
}

void CommandServer::Reply(QPointer<QTcpSocket> socket, const QByteArray& reply, bool quit)
{
    if (m_knobs.split && reply.size() > 1) {
        // "qprocess::pause\n", 16 bytes, goes out as 8 bytes and then the other 8.
        const qsizetype half = reply.size() / 2;
        socket->write(reply.left(half));
        socket->flush();
        QTimer::singleShot(50, this, [this, socket, rest = reply.mid(half), quit] {
            if (socket) {
                Finish(socket, rest, quit);
            } else if (quit) {
                Quit();
            }
        });
        return;
    }
    Finish(socket, reply, quit);
}

void CommandServer::Finish(QTcpSocket* socket, const QByteArray& bytes, bool quit)
{
    socket->write(bytes);
    socket->flush();
    // Blocks the event loop for up to one second, so the reply is written before the disconnect
    // and before a quit closes the server.
    socket->waitForBytesWritten(1000);
    socket->disconnectFromHost();
    if (quit) {
        Quit();
    }
}

void CommandServer::Quit()
{
    // The listener is closed first, so no new connection is taken while the event loop ends with
    // code 0.
    m_server.close();
    QCoreApplication::exit(0);
}

void CommandServer::LogQuitSender(const QTcpSocket* socket) const
{
    const qint64 pid = ProcProcessProbe().FindConnectionOwner(socket->peerAddress(), socket->peerPort(),
                                                              socket->localAddress(), socket->localPort());
    // The program is read from the /proc/<pid>/exe link; a pid of 0 or less, or a link that cannot
    // be read, logs "not seen".
    const QString program =
        pid > 0 ? QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) : QString();
    qInfo("rivelta: quit asked by process %lld (%s)%s", static_cast<long long>(pid),
          program.isEmpty() ? "not seen" : qPrintable(program),
          pid == m_parent ? ", the one that started it" : "");
}

void CommandServer::LogCommand(const QByteArray& line)
{
    if (m_knobs.commandLog.isEmpty()) {
        return;
    }
    QFile file(m_knobs.commandLog);
    if (file.open(QIODevice::Append)) {
        QByteArray text = line;
        // The received line keeps its line feed; it is chopped and one is appended, so each entry
        // takes exactly one line.
        if (text.endsWith('\n')) {
            text.chop(1);
        }
        file.write(text + '\n');
    }
}
