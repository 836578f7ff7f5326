// The backup helper's command lines as its port reads them: a whole line within the bound is taken
// with its line feed, a line past the bound drops the connection even when its line feed came, and a
// line is taken only with a known name after "qprocess::".
#include <QtTest>

#include "CommandLine.h"

using commandline::Command;
using commandline::Input;

class TstRecorderCommands : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the bytes waiting on the port, the expected Input kind and the expected line.
    // The bound is 256 bytes counting the line feed. "qprocess::start" is 15 bytes, so 15 + 240
    // spaces + '\n' = 256 is taken, while 241 spaces make 257 and drop the connection.
    void readLine_data()
    {
        QTest::addColumn<QByteArray>("buffered");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("line");
        const QByteArray start = "qprocess::start\n";
        QTest::newRow("one line") << start << int(Input::Line) << start;
        // Only the first line is taken from a buffer holding two, so used is 16 and the second
        // line stays buffered.
        QTest::newRow("two lines: the first") << start + "qprocess::quite\n" << int(Input::Line) << start;
        QTest::newRow("no feed yet") << QByteArray("qprocess::sta") << int(Input::Wait) << QByteArray();
        QTest::newRow("empty") << QByteArray() << int(Input::Wait) << QByteArray();
        const QByteArray longest = "qprocess::start" + QByteArray(240, ' ') + '\n';
        QTest::newRow("256 bytes with its feed") << longest << int(Input::Line) << longest;
        QTest::newRow("257 bytes with its feed") << "qprocess::start" + QByteArray(241, ' ') + '\n'
                                                 << int(Input::Drop) << QByteArray();
        // 15 + 285 + 1 = 301 bytes: the feed did arrive, but past the bound, so the line is
        // dropped rather than taken.
        QTest::newRow("300 bytes, then a feed") << "qprocess::quite" + QByteArray(285, ' ') + '\n'
                                                << int(Input::Drop) << QByteArray();
        // With no feed yet, 257 buffered bytes already drop, while 256 bytes still wait for more.
        QTest::newRow("257 bytes, no feed") << QByteArray(257, 'x') << int(Input::Drop) << QByteArray();
        QTest::newRow("256 bytes, no feed") << QByteArray(256, 'x') << int(Input::Wait) << QByteArray();
    }
    void readLine()
    {
        QFETCH(QByteArray, buffered);
        QFETCH(int, kind);
        QFETCH(QByteArray, line);
        const Input in = commandline::ReadLine(buffered);
        QCOMPARE(int(in.kind), kind);
        QCOMPARE(in.line, line);
        // used must equal the expected line's size, so Wait and Drop consume nothing and a taken
        // line is consumed exactly through its feed.
        QCOMPARE(in.used, int(line.size()));
    }

    void commandOf_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("command");
        // The spellings "resum" and "quite" are the names CommandOf maps to Resume and Quit.
        QTest::newRow("start") << QByteArray("qprocess::start\n") << int(Command::Start);
        QTest::newRow("resum") << QByteArray("qprocess::resum\n") << int(Command::Resume);
        // Blanks around the name and a "\r\n" ending are still accepted.
        QTest::newRow("pause with blanks") << QByteArray("qprocess:: pause \r\n") << int(Command::Pause);
        QTest::newRow("restart") << QByteArray("qprocess::restart\n") << int(Command::Restart);
        QTest::newRow("status") << QByteArray("qprocess::status\n") << int(Command::Status);
        QTest::newRow("quite") << QByteArray("qprocess::quite\n") << int(Command::Quit);
        QTest::newRow("no prefix") << QByteArray("start\n") << int(Command::Unknown);
        QTest::newRow("other name") << QByteArray("qprocess::stop\n") << int(Command::Unknown);
        // A known name followed by more words gives Unknown, not Start.
        QTest::newRow("a name and more") << QByteArray("qprocess::start now\n") << int(Command::Unknown);
    }
    void commandOf()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, command);
        QCOMPARE(int(commandline::CommandOf(line)), command);
    }
};

QTEST_GUILESS_MAIN(TstRecorderCommands)
#include "tst_recorder_commands.moc"
