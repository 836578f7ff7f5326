// Rivelta.exe: the backup helper. Arguments: the user name and "TimeRecord" or "NoTimeRecord".
// It listens on 127.0.0.1:9800; every connection carries one command line ("qprocess::start\n" ...)
// and gets one reply line, then the helper closes it:
//   start, resum -> recording, replies "qprocess::start\n"
//   pause        -> paused, replies "qprocess::pause\n"
//   restart      -> recording, replies "qprocess::start\n" (the controller takes only start, resum and
//                   pause replies as a state)
//   status       -> "qprocess::start\n" while recording, "qprocess::pause\n" while paused
//   quite        -> replies "qprocess::quite\n" and exits with code 0
// It writes nothing to stdout or stderr. When the port cannot be opened it exits with code 2.
//
// Knobs for tests (environment):
//   RIVELTA_COMMAND_LOG=file   appends every received line (without its line feed) to the file
//   RIVELTA_IGNORE_QUIT=1      replies to quit but keeps running
//   RIVELTA_CRASH=name         dies by SIGKILL when the command "qprocess::<name>" arrives
//   RIVELTA_NO_REPLY=1         reads commands but never replies (the connection stays open)
//   RIVELTA_SLOW_MS=n          waits n ms before each reply
//   RIVELTA_GARBAGE=1          replies "qprocess::bogus\n" in place of the real reply
//   RIVELTA_SPLIT=1            writes each reply in two pieces, 50 ms apart
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>

namespace {

constexpr quint16 kPort = 9800;
constexpr int kMaxLineBytes = 256; // longer input without a line feed is dropped with its connection

struct Knobs {
    QString commandLog;
    bool ignoreQuit = false;
    QByteArray crashOn;
    bool noReply = false;
    int slowMs = 0;
    bool garbage = false;
    bool split = false;
};

Knobs ReadKnobs()
{
    Knobs k;
    k.commandLog = qEnvironmentVariable("RIVELTA_COMMAND_LOG");
    k.ignoreQuit = qEnvironmentVariableIntValue("RIVELTA_IGNORE_QUIT") != 0;
    k.crashOn = qgetenv("RIVELTA_CRASH");
    k.noReply = qEnvironmentVariableIntValue("RIVELTA_NO_REPLY") != 0;
    k.slowMs = qMax(0, qEnvironmentVariableIntValue("RIVELTA_SLOW_MS"));
    k.garbage = qEnvironmentVariableIntValue("RIVELTA_GARBAGE") != 0;
    k.split = qEnvironmentVariableIntValue("RIVELTA_SPLIT") != 0;
    return k;
}

class Helper : public QObject {
public:
    Helper(const Knobs& knobs, bool recording) : m_knobs(knobs), m_recording(recording)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &Helper::OnNewConnection);
    }

    bool Listen() { return m_server.listen(QHostAddress::LocalHost, kPort); }

private:
    void OnNewConnection()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        }
    }

    void OnReadyRead(QTcpSocket* socket)
    {
        if (socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxLineBytes) {
                socket->abort();
            }
            return;
        }
        const QByteArray line = socket->readLine(kMaxLineBytes + 1);
        socket->setProperty("answered", true);
        LogCommand(line);
        const QByteArray name = line.startsWith("qprocess::") ? line.mid(10).trimmed() : QByteArray();
        if (!m_knobs.crashOn.isEmpty() && name == m_knobs.crashOn) {
            std::raise(SIGKILL);
        }
        bool quit = false;
        QByteArray reply;
        if (name == "start" || name == "resum") {
            m_recording = true;
            reply = "qprocess::start\n";
        } else if (name == "pause") {
            m_recording = false;
            reply = "qprocess::pause\n";
        } else if (name == "restart") {
            m_recording = true;
            reply = "qprocess::start\n";
        } else if (name == "status") {
            reply = m_recording ? "qprocess::start\n" : "qprocess::pause\n";
        } else if (name == "quite") {
            reply = "qprocess::quite\n";
            quit = !m_knobs.ignoreQuit;
        } else {
            socket->disconnectFromHost();
            return;
        }
        if (m_knobs.garbage) {
            reply = "qprocess::bogus\n";
        }
        if (m_knobs.noReply) {
            if (quit) {
                QCoreApplication::exit(0);
            }
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(m_knobs.slowMs, this, [this, guard, reply, quit] {
            if (guard) {
                Reply(guard, reply, quit);
            } else if (quit) {
                QCoreApplication::exit(0);
            }
        });
    }

    void Reply(QPointer<QTcpSocket> socket, const QByteArray& reply, bool quit)
    {
        if (m_knobs.split && reply.size() > 1) {
            const qsizetype half = reply.size() / 2;
            socket->write(reply.left(half));
            socket->flush();
            QTimer::singleShot(50, this, [this, socket, rest = reply.mid(half), quit] {
                if (socket) {
                    Finish(socket, rest, quit);
                } else if (quit) {
                    QCoreApplication::exit(0);
                }
            });
            return;
        }
        Finish(socket, reply, quit);
    }

    void Finish(QTcpSocket* socket, const QByteArray& bytes, bool quit)
    {
        socket->write(bytes);
        socket->flush();
        socket->waitForBytesWritten(1000);
        socket->disconnectFromHost();
        if (quit) {
            m_server.close();
            QCoreApplication::exit(0);
        }
    }

    void LogCommand(const QByteArray& line)
    {
        if (m_knobs.commandLog.isEmpty()) {
            return;
        }
        QFile file(m_knobs.commandLog);
        if (file.open(QIODevice::Append)) {
            QByteArray text = line;
            if (text.endsWith('\n')) {
                text.chop(1);
            }
            file.write(text + '\n');
        }
    }

    Knobs m_knobs;
    bool m_recording;
    QTcpServer m_server;
};

} // namespace

int main(int argc, char** argv)
{
    // Silent: Qt's own warnings go nowhere either.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool recording = args.size() < 3 || args.at(2) != QLatin1String("NoTimeRecord");
    Helper helper(ReadKnobs(), recording);
    if (!helper.Listen()) {
        return 2;
    }
    return app.exec();
}
