// The first instance's local socket (CSingleInstance), made of arbitrary bytes arriving in pieces
// whose sizes the input chooses: after each piece every whole message is taken, as the first instance
// reads a connection's new bytes, until more is needed or the connection is dropped. A taken message
// is exactly its announced size within the bound, framing it again gives the bytes it came in, and
// only a size over the bound drops the connection.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

#include "../testlib/FuzzRequire.h"
#include "InstanceMessage.h"

namespace {

quint32 Announced(const QByteArray& bytes)
{
    quint32 size = 0;
    std::memcpy(&size, bytes.constData(), sizeof size);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using instancemessage::Input;
    using instancemessage::kMaxBytes;
    using instancemessage::kSizeBytes;
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray buffered;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        buffered += bytes.mid(at, piece);
        for (;;) {
            // What the first instance peeks at: never more than one message can fill.
            const QByteArray peeked = buffered.left(kSizeBytes + qsizetype(kMaxBytes));
            const Input in = instancemessage::Read(peeked);
            if (in.kind == Input::Wait) {
                Require(peeked.size() < kSizeBytes ||
                        (Announced(peeked) <= kMaxBytes &&
                         peeked.size() < kSizeBytes + qsizetype(Announced(peeked))));
                break;
            }
            if (in.kind == Input::Drop) {
                Require(peeked.size() >= kSizeBytes && Announced(peeked) > kMaxBytes);
                return 0;
            }
            Require(quint32(in.text.size()) == Announced(peeked) && in.text.size() <= qsizetype(kMaxBytes));
            Require(in.used == kSizeBytes + in.text.size() && in.used <= buffered.size());
            Require(instancemessage::Frame(in.text) == buffered.left(in.used));
            (void)QString::fromUtf8(in.text); // as the first instance hands it on
            buffered.remove(0, in.used);
        }
    }
    // Whatever the bytes were, as a message they travel whole.
    const QByteArray text = bytes.left(qsizetype(kMaxBytes));
    const Input back = instancemessage::Read(instancemessage::Frame(text));
    Require(back.kind == Input::Message && back.text == text);
    return 0;
}
