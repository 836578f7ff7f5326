// What the device module reads from a device after the framing: the first byte of the input picks the
// message (every type the receive thread knows, and answers), the second the caller's buffer sizes,
// the rest is the body. Every reader is given the body; nothing may read or write outside it or the
// caller's buffers, and what they hand on must lie within the body and within the caller's counts.

#include "../testlib/FuzzRequire.h"
#include "LwAnswers.h"
#include "LwDiscovery.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace linkwright;

namespace {
const uint16_t kTypes[] = {
    uint16_t(lwwire::MsgType::MediaFrame),
    uint16_t(lwwire::MsgType::TalkAudio),
    uint16_t(lwwire::MsgType::Position),
    uint16_t(lwwire::MsgType::Alarm),
    uint16_t(lwwire::MsgType::Login) | lwwire::kAnswerBit,
    uint16_t(lwwire::MsgType::GetConfig) | lwwire::kAnswerBit,
    uint16_t(lwwire::MsgType::RecordFind) | lwwire::kAnswerBit,
    0x7777,
};

bool Within(const uint8_t* p, size_t n, const uint8_t* body, size_t length)
{
    return p >= body && n <= length && p + n <= body + length;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    lwwire::Header h;
    h.type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    h.seq = 1;
    // A body of its own, so that the sanitizers see any read past its end.
    const std::vector<uint8_t> copy(data + 2, data + size);
    const uint8_t* body = copy.data();
    h.length = uint32_t(copy.size());

    const Incoming in = readIncoming(h, body);
    if (in.kind == Incoming::Kind::Answer && in.rest)
        Require(Within(in.rest, in.restLength, body, h.length));
    if (in.kind == Incoming::Kind::Frame) {
        Require(Within(in.frame, in.frameLength, body, h.length));
        mediaframe::FrameHeader fh;
        if (wholeFrame(in.frame, in.frameLength, &fh))
            Require(in.frameLength == mediaframe::kHeaderSize + fh.payloadLen);
    }

    LW_DEVICE_INFO info;
    int extra = 0;
    readLoginAnswer(body, h.length, &info, &extra);

    // Record answers into buffers smaller and larger than the blocks they carry.
    const int recordSize = data[1] * 4;
    std::vector<uint8_t> record(size_t(recordSize) + 1, 0xAB);
    int returned = -1;
    if (copyRecordAnswer(body, h.length, record.data(), recordSize, &returned))
        Require(returned >= 0 && returned <= recordSize);
    Require(record[size_t(recordSize)] == 0xAB);

    const int max = 1 + data[1] % lwwire::kRecordPageMax;
    std::vector<LW_RECORD_FILE> files(static_cast<size_t>(max));
    int count = -1;
    if (readRecordFiles(body, h.length, max, files.data(), &count))
        Require(count >= 0 && count <= max);

    std::vector<LW_SEARCH_ANSWER> answers(2);
    std::set<std::string> macs;
    int found = 0;
    for (int i = 0; i < 3; ++i)
        addSearchAnswer(body, h.length, 2, answers.data(), &found, &macs);
    Require(found <= 1); // one answer per MAC

    readResultAnswer(body, h.length, 0);
    const uint16_t port = lwwire::readResolveAnswer(body, h.length);
    (void)port;
    return 0;
}
