#pragma once
// The messages a later instance sends the first one over its local socket (CSingleInstance): a size
// (quint32, in the machine's byte order; both ends run on one machine) and that many bytes of UTF-8
// text, at most kMaxBytes; the first instance answers each message with the one byte "1". Plain
// functions; any thread.
#include <QByteArray>
#include <QtGlobal>

namespace instancemessage {

// Messages are short commands; a longer announced size is refused.
constexpr quint32 kMaxBytes = 64 * 1024;
constexpr qsizetype kSizeBytes = qsizetype(sizeof(quint32));

// What the front of the bytes a connection has sent so far holds.
struct Input {
    enum Kind {
        Wait,    // no whole message yet; more may come
        Message, // a whole message: its first `used` bytes, size included
        Drop     // the size announced is over kMaxBytes: the connection is dropped
    };
    Kind kind = Wait;
    qsizetype used = 0;
    QByteArray text; // the message's bytes (Message only)
};
Input Read(const QByteArray& buffered);

// The bytes that carry `text`; empty when the text is longer than kMaxBytes.
QByteArray Frame(const QByteArray& text);

} // namespace instancemessage
