/*
 * Splits and builds the length-prefixed local-socket messages: Read looks only at the front of
 * what a connection has buffered, and Frame prefixes text with its size, which Read takes back
 * off.
 */
#include "InstanceMessage.h"

#include <cstring>

namespace instancemessage {

Input Read(const QByteArray& buffered)
{
    Input in;
    if (buffered.size() < kSizeBytes)
        return in;
    quint32 size = 0;
    std::memcpy(&size, buffered.constData(), sizeof size);
    // The size is checked before the body arrives, so an oversized announcement drops the
    // connection at once instead of buffering up to it.
    if (size > kMaxBytes) {
        in.kind = Input::Drop;
        return in;
    }
    // For example, 6 bytes buffered that announce 5 leave 2 of them, so the result stays Wait.
    if (buffered.size() - kSizeBytes < qsizetype(size))
        return in;
    in.kind = Input::Message;
    in.used = kSizeBytes + qsizetype(size);
    in.text = buffered.mid(kSizeBytes, qsizetype(size));
    return in;
}

QByteArray Frame(const QByteArray& text)
{
    // The same limit Read enforces, so Read never drops a frame made here.
    if (quint64(text.size()) > kMaxBytes)
        return QByteArray();
    const quint32 size = quint32(text.size());
    QByteArray bytes(reinterpret_cast<const char*>(&size), kSizeBytes);
    bytes += text;
    return bytes;
}

} // namespace instancemessage
