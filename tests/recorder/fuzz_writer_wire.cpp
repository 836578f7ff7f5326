// The pipe from the backup helper to its file writer, made of arbitrary bytes arriving in pieces
// whose sizes the input chooses, read through a small buffer as the writer reads its input. Every
// message read keeps its type's bounds and lies within the bytes sent; an open record that decodes
// encodes back to the same record; a data message's frame is read as the muxer reads it.
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../testlib/FuzzRequire.h"
#include "MediaFrame.h"
#include "RecorderWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace recorderwire;
    if (size < 2)
        return 0;
    const size_t piece = 1 + data[0] % 97;
    const size_t buffer = 1 + data[1];
    data += 2;
    size -= 2;
    size_t sent = 0;
    MessageReader reader(
        [&](uint8_t* to, size_t room) {
            const size_t n = std::min(piece, std::min(room, size - sent));
            std::memcpy(to, data + sent, n);
            sent += n;
            return n;
        },
        buffer);
    size_t read = 0;
    for (;;) {
        Message m;
        const MessageReader::Result result = reader.Next(&m);
        if (result != MessageReader::Result::Message)
            break;
        read += kHeaderSize + m.length;
        Require(read <= size);
        Require((m.length == 0) == (m.payload == nullptr));
        switch (m.type) {
        case MsgType::Open: {
            Require(m.length <= kMaxOpenPayload);
            FileMeta meta;
            const QByteArray payload(reinterpret_cast<const char*>(m.payload), qsizetype(m.length));
            if (DecodeOpen(payload, &meta)) {
                FileMeta again;
                Require(DecodeOpen(EncodeOpen(meta), &again));
                Require(again.path == meta.path && again.devId == meta.devId &&
                        again.channel == meta.channel && again.recordType == meta.recordType &&
                        again.address == meta.address);
            }
            break;
        }
        case MsgType::Data: {
            Require(m.length >= kTimeSize && m.length <= kMaxDataPayload);
            ReadTime(m.payload);
            mediaframe::FrameHeader header;
            mediaframe::readHeader(m.payload + kTimeSize, m.length - kTimeSize, &header);
            break;
        }
        case MsgType::Close:
            Require(m.length == 0);
            break;
        }
    }
    return 0;
}
