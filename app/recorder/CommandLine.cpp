/*
 * Splits a connection's buffered bytes into one command line and maps that line to a command.
 * ReadLine decides whether a whole line is there, NameOf strips the prefix, and CommandOf compares
 * the name with the accepted spellings.
 */
#include "CommandLine.h"

namespace commandline {

Input ReadLine(const QByteArray& buffered)
{
    Input in;
    const qsizetype end = buffered.indexOf('\n');
    if (end < 0) {
        // Without a line feed, more than kMaxLineBytes buffered bytes can never become a valid
        // line, so the connection drops; with 256 bytes or fewer it waits.
        in.kind = buffered.size() > kMaxLineBytes ? Input::Drop : Input::Wait;
        return in;
    }
    // The limit counts the line feed: a line feed at index 255 gives 256 bytes and passes.
    if (end + 1 > kMaxLineBytes) {
        in.kind = Input::Drop;
        return in;
    }
    in.kind = Input::Line;
    in.used = int(end + 1);
    in.line = buffered.left(end + 1);
    return in;
}

QByteArray NameOf(const QByteArray& line)
{
    // 10 is the length of "qprocess::".
    return line.startsWith("qprocess::") ? line.mid(10).trimmed() : QByteArray();
}

Command CommandOf(const QByteArray& line)
{
    const QByteArray name = NameOf(line);
    if (name == "start")
        return Command::Start;
    if (name == "resum")
        return Command::Resume;
    if (name == "pause")
        return Command::Pause;
    if (name == "restart")
        return Command::Restart;
    if (name == "status")
        return Command::Status;
    if (name == "quite")
        return Command::Quit;
    return Command::Unknown;
}

} // namespace commandline
