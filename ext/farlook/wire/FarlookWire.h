#pragma once
// The DDNS protocol between libFarlook and a DDNS server (devsim serves one on loopback). Every message
// is a 16-byte header followed by a body of at most kMaxBodyBytes:
//
//   0  'F' 'L' 'K' '1'
//   4  uint16 type (little-endian): 1 query by id; answers have kAnswerBit set
//   6  uint16 0
//   8  uint32 sequence number, echoed by the answer
//   12 uint32 body length
//
// Query by id: the body is the id's bytes (1 to 63, no zero). Its answer: int32 result (FARLOOK_OK or a
// FARLOOK_ERR_* code), followed, for FARLOOK_OK only, by the 284-byte FARLOOK_ANSWER.
//
// The parser buffers across any chunking and rejects a damaged header or an over-long body; after a
// failure the stream is lost (the connection is closed). Stateless functions; a parser belongs to one
// thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Farlook.h"

namespace farlookwire {

constexpr size_t kHeaderSize = 16;
constexpr size_t kMaxBodyBytes = 512;
constexpr uint16_t kQueryById = 1;
constexpr uint16_t kAnswerBit = 0x8000;

struct Header {
    uint16_t type = 0;
    uint32_t seq = 0;
    uint32_t length = 0;
};

// One whole message: header and body.
std::vector<uint8_t> makeMessage(uint16_t type, uint32_t seq, const uint8_t* body, size_t length);

// A query's body for an id; empty when the id is empty, too long or holds a zero byte.
std::vector<uint8_t> queryBody(const std::string& id);
// An answer's body: the result, and the entry when the result is FARLOOK_OK.
std::vector<uint8_t> answerBody(int result, const FARLOOK_ANSWER* entry);
// Reads an answer's body: false when its length does not fit its result. The entry is written only for
// FARLOOK_OK, with its address text terminated within its field.
bool readAnswer(const uint8_t* body, size_t length, int* result, FARLOOK_ANSWER* entry);

class MessageParser {
public:
    enum class Result { NeedMore, Message, Failed };
    void feed(const uint8_t* data, size_t length);
    // The next whole message; its body stays valid until the next feed or next call.
    Result next(Header* header, const uint8_t** body);
    const char* error() const { return m_error; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_consumed = 0;
    bool m_failed = false;
    const char* m_error = "";
};

} // namespace farlookwire
