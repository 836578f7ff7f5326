#pragma once
// The backup helper's command port, 127.0.0.1:9800. Every connection carries one command line
// ("qprocess::start\n" ...) and gets one reply line, then the helper closes it:
//   start, resum -> recording, replies with the state (below)
//   pause        -> paused, replies "qprocess::pause\n"
//   restart      -> the plan is read again and recording, replies "qprocess::start\n" (the plan is
//                   read after the reply: the next status tells what it records)
//   status       -> replies with the state
//   quite        -> replies "qprocess::quite\n", then the event loop ends with code 0
// The state: "qprocess::start\n" while recording, "qprocess::pause\n" while paused,
// "qprocess::diskfull\n" while recording is stopped for lack of space; while recording but nothing can
// be recorded: "qprocess::nofolder\n" when the backup recording folder is not set or cannot be made or
// written, else "qprocess::nochannel\n" when the plan read last records no channel, else
// "qprocess::noweek\n" when its weekly plan holds no period.
// Any other line closes the connection without a reply; a line longer than 256 bytes drops it.
// The log names the process that sent a quit (its id and program file). A connection is served only
// when its client's end is found in /proc/net/tcp or tcp6 and belongs to this user; one from another
// user's process, or whose process cannot be found, is closed unread (logged).
//
// A helper whose parent ended (the controller that started it crashed) goes on only while some
// controller keeps asking: when no command arrived for Knobs::orphanGraceMs since it was left alone,
// it ends as on quit, so that it never records unseen. A controller that finds it adopts it by
// asking its status now and then.
//
// Knobs for tests (environment):
//   RIVELTA_COMMAND_LOG=file   appends every received line (without its line feed) to the file
//   RIVELTA_IGNORE_QUIT=1      replies to quit but keeps running
//   RIVELTA_CRASH=name         dies by SIGKILL when the command "qprocess::<name>" arrives
//   RIVELTA_NO_REPLY=1         reads commands but never replies (the connection stays open)
//   RIVELTA_SLOW_MS=n          waits n ms before each reply
//   RIVELTA_GARBAGE=1          replies "qprocess::bogus\n" in place of the real reply
//   RIVELTA_SPLIT=1            writes each reply in two pieces, 50 ms apart
//   RIVELTA_ORPHAN_MS=n        how long a helper left alone waits for a controller (default 30000)
//
// Main thread only.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <sys/types.h>

#include "RecorderState.h"

class QTcpSocket;

class CommandServer : public QObject {
public:
    struct Knobs {
        QString commandLog;
        bool ignoreQuit = false;
        QByteArray crashOn;
        bool noReply = false;
        int slowMs = 0;
        bool garbage = false;
        bool split = false;
        int orphanGraceMs = 30000;
        pid_t parent = 0; // the process that started the helper; 0: the parent when the server is made
    };
    static Knobs ReadKnobs();

    // What the commands do; each is called before the reply is sent.
    struct Actions {
        std::function<void(bool)> setRecording;
        std::function<void()> restart;
        std::function<RecorderState()> state;
    };

    CommandServer(const Knobs& knobs, const Actions& actions);
    bool Listen();

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Reply(QPointer<QTcpSocket> socket, const QByteArray& reply, bool quit);
    void Finish(QTcpSocket* socket, const QByteArray& bytes, bool quit);
    void Quit();
    void LogCommand(const QByteArray& line);
    // Logs which process sent a quit: any process on the machine reaches the port (a second client
    // adopts a running helper), so a recording ended by a quit its own client never sent is told by
    // the log.
    void LogQuitSender(const QTcpSocket* socket) const;
    QByteArray StateReply() const;
    // Ends the helper once it has been alone without commands for the grace time.
    void WatchController();

    Knobs m_knobs;
    Actions m_actions;
    QTcpServer m_server;
    pid_t m_parent; // the process that started the helper
    QTimer m_watch;
    QElapsedTimer m_alone;       // since the parent was seen gone
    QElapsedTimer m_lastCommand; // since the last command line
};
