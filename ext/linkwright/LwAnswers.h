#pragma once
// The readers of what a device sends, after the wire framing: pure functions of the bytes, so that the
// module's session and exports use them and a fuzz target drives them with any bytes. Every length is
// checked against what the caller's buffer holds. Any thread.

#include "Linkwright.h"
#include "LwWire.h"
#include "MediaFrame.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace linkwright {

// One message from the device as the receive thread takes it.
struct Incoming {
    enum class Kind { Answer, Frame, Position, Alarm, Skipped };
    Kind kind = Kind::Skipped;
    // Answer: its result word (LW_ERR_PROTOCOL when the body has none) and the bytes after it.
    int result = 0;
    const uint8_t* rest = nullptr;
    size_t restLength = 0;
    // Frame (media or talk) and Position: the stream it belongs to.
    uint32_t streamId = 0;
    const uint8_t* frame = nullptr;
    size_t frameLength = 0;
    int total = 0;
    int current = 0;
    LW_ALARM_INFO alarm{};
};
Incoming readIncoming(const lwwire::Header& h, const uint8_t* body);

// A frame a callback may see: a readable header and exactly its payload.
bool wholeFrame(const uint8_t* frame, size_t length, mediaframe::FrameHeader* header);

// The login answer: 0 with the device record and the extra value, or the device's refusal, or
// LW_ERR_LOGIN_UNKNOWN for a damaged answer.
int readLoginAnswer(const uint8_t* body, size_t length, LW_DEVICE_INFO* info, int* extra);

// A record answer (configuration, special records): its block copied into buffer, size bytes that
// are zero beyond the block; *returned (when given) the bytes copied. False for a damaged answer.
bool copyRecordAnswer(const uint8_t* body, size_t length, void* buffer, int size, int* returned);

// A page of recording files: at most max entries into buffer and their count. False when damaged.
bool readRecordFiles(const uint8_t* body, size_t length, int max, LW_RECORD_FILE* buffer, int* count);

// One LAN search answer appended to buffer (room for max answers, *found so far), unless it is
// damaged, the buffer is full, or its MAC answered already (macs).
void addSearchAnswer(const uint8_t* body, size_t length, int max, void* buffer, int* found,
                     std::set<std::string>* macs);

// The result word of an answer over the LAN (network setup); current when there is none.
int readResultAnswer(const uint8_t* body, size_t length, int current);

} // namespace linkwright
