// The backup helper's command port, made of arbitrary bytes arriving in pieces whose sizes the input
// chooses: each piece is read as the server reads a connection's new bytes, until a line is taken or
// the connection dropped. A taken line is whole and within the bound; only a bound passed without a
// line feed drops the connection.
#include <QByteArray>
#include <algorithm>
#include <cstdint>

#include "../testlib/FuzzRequire.h"
#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using commandline::Input;
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray buffered;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece)) {
        buffered += bytes.mid(at, qsizetype(piece));
        const QByteArray peeked = buffered.left(commandline::kMaxLineBytes + 1);
        const Input in = commandline::ReadLine(peeked);
        const qsizetype feed = peeked.indexOf('\n');
        if (in.kind == Input::Wait) {
            Require(feed < 0 && peeked.size() <= commandline::kMaxLineBytes);
            continue;
        }
        if (in.kind == Input::Drop) {
            Require(feed < 0 || feed >= commandline::kMaxLineBytes);
            break;
        }
        Require(in.used == in.line.size() && in.used <= commandline::kMaxLineBytes);
        Require(in.line.endsWith('\n') && in.line.indexOf('\n') == in.used - 1);
        Require(buffered.startsWith(in.line));
        const commandline::Command command = commandline::CommandOf(in.line);
        Require(command == commandline::Command::Unknown || in.line.startsWith("qprocess::"));
        break;
    }
    return 0;
}
