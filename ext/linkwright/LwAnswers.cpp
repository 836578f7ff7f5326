/*
 * Turns the bodies a device sends into values that the session and exports use. readIncoming sorts
 * one framed message into an answer, a media or talk frame, a position or an alarm. The other
 * readers take apart answer bodies for login, record blocks, file pages, LAN search and result
 * words. Each reads through lwwire::BodyReader and checks ok() only after all its reads, so a
 * short body yields a failure value and no partial fields are used.
 */
#include "LwAnswers.h"

#include <algorithm>
#include <cstring>

namespace linkwright {

using lwwire::MsgType;

Incoming readIncoming(const lwwire::Header& h, const uint8_t* body)
{
    Incoming in;
    lwwire::BodyReader rd(body, h.length);
    // The answer bit on the type marks an answer. Its first four bytes are the result word, so
    // rest starts 4 bytes in: a 10-byte body leaves restLength 6.
    if (h.type & lwwire::kAnswerBit) {
        in.kind = Incoming::Kind::Answer;
        in.result = rd.i32();
        if (!rd.ok()) {
            in.result = LW_ERR_PROTOCOL;
        } else {
            in.rest = body + 4;
            in.restLength = h.length - 4;
        }
        return in;
    }
    switch (MsgType(h.type)) {
    case MsgType::MediaFrame:
    case MsgType::TalkAudio:
        in.streamId = rd.u32();
        in.frame = rd.bytes(&in.frameLength, lwwire::kMaxMediaBodyBytes);
        // kind is set only when every field was read, so a short media body stays Skipped and is
        // dropped rather than delivered.
        if (rd.ok())
            in.kind = Incoming::Kind::Frame;
        return in;
    case MsgType::Position:
        in.streamId = rd.u32();
        in.total = rd.i32();
        in.current = rd.i32();
        if (rd.ok())
            in.kind = Incoming::Kind::Position;
        return in;
    case MsgType::Alarm:
        in.alarm.channel = rd.i32();
        in.alarm.alarmType = rd.i32();
        in.alarm.status = rd.i32();
        in.alarm.deviceTimeMs = int64_t(rd.u64());
        if (rd.ok())
            in.kind = Incoming::Kind::Alarm;
        return in;
    default:
        return in; // a device may send what this module does not know; it is skipped
    }
}

bool wholeFrame(const uint8_t* frame, size_t length, mediaframe::FrameHeader* header)
{
    return mediaframe::readHeader(frame, length, header) == mediaframe::HeaderError::None &&
           length == mediaframe::kHeaderSize + header->payloadLen;
}

int readLoginAnswer(const uint8_t* body, size_t length, LW_DEVICE_INFO* info, int* extra)
{
    lwwire::BodyReader rd(body, length);
    const int result = rd.i32();
    if (!rd.ok())
        return LW_ERR_LOGIN_UNKNOWN;
    if (result != 0)
        return result;
    size_t n = 0;
    const uint8_t* p = rd.bytes(&n, sizeof(LW_DEVICE_INFO));
    const uint32_t extraValue = rd.u32();
    // The device record must arrive at exactly its own size, and the extra word must follow it. A
    // shorter block counts as a damaged answer.
    if (!rd.ok() || n != sizeof(LW_DEVICE_INFO))
        return LW_ERR_LOGIN_UNKNOWN;
    std::memcpy(info, p, n);
    *extra = int(extraValue);
    return 0;
}

bool copyRecordAnswer(const uint8_t* body, size_t length, void* buffer, int size, int* returned)
{
    lwwire::BodyReader rd(body, length);
    size_t n = 0;
    const uint8_t* p = rd.bytes(&n, lwwire::kMaxConfigBodyBytes);
    if (!rd.ok() || size < 0)
        return false;
    // The copy is cut to the caller's size, and the whole buffer is zeroed first. A 40-byte block
    // into a 100-byte buffer leaves bytes 40 to 99 zero and reports 40.
    const size_t copied = std::min(n, size_t(size));
    std::memset(buffer, 0, size_t(size));
    if (copied)
        std::memcpy(buffer, p, copied);
    if (returned)
        *returned = int(copied);
    return true;
}

bool readRecordFiles(const uint8_t* body, size_t length, int max, LW_RECORD_FILE* buffer, int* count)
{
    if (max <= 0)
        return false;
    lwwire::BodyReader rd(body, length);
    const uint32_t n = rd.u32();
    size_t len = 0;
    const uint8_t* files = rd.bytes(&len, size_t(max) * sizeof(LW_RECORD_FILE));
    // The count must match the block exactly, and it may not exceed max. With 100-byte entries, n
    // 3 needs len 300.
    if (!rd.ok() || n > uint32_t(max) || len != n * sizeof(LW_RECORD_FILE))
        return false;
    if (len)
        std::memcpy(buffer, files, len);
    *count = int(n);
    return true;
}

void addSearchAnswer(const uint8_t* body, size_t length, int max, void* buffer, int* found,
                     std::set<std::string>* macs)
{
    if (length != sizeof(LW_SEARCH_ANSWER) || *found >= max)
        return;
    LW_SEARCH_ANSWER a;
    std::memcpy(&a, body, length);
    // The MAC key runs to the first zero byte within the field, so a field with no terminator
    // still gives a bounded key.
    const std::string mac(a.net.mac, strnlen(a.net.mac, sizeof a.net.mac));
    if (!macs->insert(mac).second)
        return;
    std::memcpy(static_cast<uint8_t*>(buffer) + size_t(*found) * length, body, length);
    ++*found;
}

int readResultAnswer(const uint8_t* body, size_t length, int current)
{
    lwwire::BodyReader rd(body, length);
    const int r = rd.i32();
    return rd.ok() ? r : current;
}

} // namespace linkwright
