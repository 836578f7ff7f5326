#pragma once
// The backup helper's command lines as its port receives them (CommandServer): one line per
// connection, "qprocess::<name>\n", at most kMaxLineBytes bytes with its line feed. Plain functions;
// any thread.
#include <QByteArray>

namespace commandline {

constexpr int kMaxLineBytes = 256;

enum class Command { Unknown, Start, Resume, Pause, Restart, Status, Quit };

// What the bytes a connection has sent so far hold.
struct Input {
    enum Kind {
        Wait, // no whole line yet; more may come
        Line, // a whole line: its first `used` bytes, line feed included
        Drop  // a line longer than kMaxLineBytes: the connection is dropped
    };
    Kind kind = Wait;
    int used = 0;
    QByteArray line; // the line with its line feed (Line only)
};
Input ReadLine(const QByteArray& buffered);

// The command a line names ("qprocess::" and a known name, blanks around the name ignored).
Command CommandOf(const QByteArray& line);
// The name after "qprocess::" with blanks trimmed; empty for a line without that prefix.
QByteArray NameOf(const QByteArray& line);

} // namespace commandline
