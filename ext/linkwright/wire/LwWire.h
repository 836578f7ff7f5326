#pragma once
// The wire protocol between libLinkwright and a device (ext/devsim): one TCP connection per login,
// carrying messages. No Qt, no allocation beyond the parser's bounded buffer; reentrant.
//
// Message: a 16-byte little-endian header, then the body.
//   offset size field
//        0    4 magic   "LWP1"
//        4    2 type    MsgType; answers carry the request's type | kAnswerBit
//        6    2 flags   0
//        8    4 seq     request number chosen by the client; answers repeat it; 0 for events
//       12    4 length  body bytes that follow, at most maxBodyFor(type)
//
// Bodies are sequences of fields written by BodyWriter and read by BodyReader: u8/u16/u32/i32/u64,
// and byte blocks prefixed by a u32 length. An answer body starts with an i32 result (0 or a LW_ERR_*
// code). Every length is bounded; a reader never reads past its body.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lwwire {

constexpr uint8_t kMagic[4] = {'L', 'W', 'P', '1'};
constexpr size_t kHeaderSize = 16;
constexpr uint16_t kAnswerBit = 0x8000;

// Bounds: a control body is small; stream bodies carry one frame of the shared format (up to a 8 MiB
// payload plus its header); configuration records reach 466,708 bytes.
constexpr uint32_t kMaxControlBodyBytes = 64 * 1024;
constexpr uint32_t kMaxConfigBodyBytes = 1024 * 1024;
constexpr uint32_t kMaxMediaBodyBytes = 8 * 1024 * 1024 + 1024;
constexpr uint32_t kMaxTextBytes = 256; // user names, passwords, model texts, ids
constexpr int kRecordPageMax = 64;      // record files answered per query
constexpr int kMaxPresets = 255;        // preset numbers 1-255 of a channel

enum class MsgType : uint16_t {
    // requests (client -> device), each answered
    Login = 1, // text user, text password, text clientName -> LW_DEVICE_INFO (404 bytes), u32 extra
    Logout = 2,
    AlarmOpen = 3,
    AlarmClose = 4,
    GetConfig = 10,    // i32 command, i32 channel, u32 size wanted -> bytes record
    SetConfig = 11,    // i32 command, i32 channel, bytes record
    Special = 13,      // i32 kind (SpecialKind), i32 a, i32 b, u32 size wanted -> bytes record
    StreamOpen = 14,   // i32 channel, i32 kind (0 main, 1 sub) -> u32 streamId
    StreamClose = 15,  // u32 streamId
    RecordFind = 21,   // bytes cond (92), u32 max -> u32 count, bytes files (count x 184)
    PlayFile = 23,     // bytes file (184), u8 download -> u32 streamId, u32 total
    PlayTime = 25,     // bytes cond (92), u8 download -> u32 streamId, u32 total
    PlayStop = 26,     // u32 streamId
    PlayControl = 27,  // u32 streamId, i32 command, i32 value
    Ptz = 35,          // i32 channel, i32 command, i32 x, i32 y, i32 z, i32 flag
    DeviceAction = 36, // i32 action
    TalkStart = 38,    // -> u32 talkId
    TalkStop = 40,     // u32 talkId
    KeyFrame = 56,     // i32 channel, i32 sub
    AudioEnable = 67,  // u32 streamId, i32 enable
    MouseClick = 70,   // bytes click (12)
    Identity = 71,     // text name, text date, i32 key, i32 version, i32 kind

    // one-way messages
    TalkData = 39,      // client -> device: u32 talkId, bytes talk frame
    MediaFrame = 0x100, // device -> client: u32 streamId, bytes frame (shared frame format)
    Position = 0x101,   // device -> client: u32 streamId, i32 total, i32 current (-1 = end)
    TalkAudio = 0x102,  // device -> client: u32 talkId, bytes frame (shared frame format)
    Alarm = 0x103,      // device -> client: i32 channel, i32 type, i32 status, u64 deviceTimeMs
};

enum class SpecialKind : int32_t {
    ClientTable = 13,   // 20,484 bytes
    Ability = 57,       // 100 bytes
    ChannelStatus = 59, // 9,220 bytes, a = channel
    ConfigV2 = 117,     // a = channel, b = condition; command given in the config request
    PtzPresets = 10,    // a = channel; the numbers of its presets (1-255), ascending, one byte each
};

inline uint16_t answerOf(MsgType t)
{
    return uint16_t(uint16_t(t) | kAnswerBit);
}

struct Header {
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t seq = 0;
    uint32_t length = 0;
};

// The largest body a message of this type may carry (answers included); 0 for unknown types.
uint32_t maxBodyFor(uint16_t type);

void writeHeader(const Header& h, uint8_t* out);
// Appends a whole message.
void appendMessage(std::vector<uint8_t>& out, uint16_t type, uint32_t seq, const std::vector<uint8_t>& body);

// Reassembles messages from a byte stream in chunks of any size. A damaged header (bad magic, flags,
// unknown type, length beyond maxBodyFor) puts it into the failed state for good: a TCP stream that
// lost its framing cannot be trusted again, so the owner drops the connection.
class MessageParser {
public:
    enum class Result { Message, NeedMore, Failed };

    // Takes len bytes. Returns false in the failed state.
    bool feed(const uint8_t* data, size_t len);
    // The next whole message; body points into the parser and stays valid until the next feed/next.
    Result next(Header* header, const uint8_t** body);
    bool failed() const { return m_failed; }
    const char* error() const { return m_error; }
    size_t bufferedBytes() const { return m_buf.size() - m_pos; }

private:
    std::vector<uint8_t> m_buf;
    size_t m_pos = 0;
    bool m_failed = false;
    const char* m_error = "";
};

class BodyWriter {
public:
    BodyWriter& u8(uint8_t v);
    BodyWriter& u16(uint16_t v);
    BodyWriter& u32(uint32_t v);
    BodyWriter& i32(int32_t v) { return u32(uint32_t(v)); }
    BodyWriter& u64(uint64_t v);
    BodyWriter& bytes(const void* data, size_t len);
    BodyWriter& text(const char* s); // at most kMaxTextBytes, without the terminator
    BodyWriter& text(const std::string& s) { return text(s.c_str()); }
    std::vector<uint8_t>& data() { return m_out; }
    std::vector<uint8_t> take() { return std::move(m_out); }

private:
    std::vector<uint8_t> m_out;
};

// Reads fields; the first read past the end (or a block longer than its bound) sets ok() false for
// good and every later read gives zeros.
class BodyReader {
public:
    BodyReader(const uint8_t* data, size_t len) : m_p(data), m_len(len) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64();
    // A length-prefixed block of at most maxLen bytes; *len gets its size. Points into the body.
    const uint8_t* bytes(size_t* len, size_t maxLen);
    // A text of at most kMaxTextBytes; embedded zero bytes end it.
    std::string text();
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_len; }

private:
    bool take(size_t n);
    const uint8_t* m_p;
    size_t m_len;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Layout of a configuration record on the device: one record for the device, or one entry per
// channel (channel -1, or a size of at least the whole, reads all entries).
struct ConfigLayout {
    int command;
    int entryBytes; // size of one record (of one channel's entry for per-channel records)
    int entries;    // 1 for device records; channels for per-channel records
};

// The records the module and the devices know, by command. Returns null for an unknown command.
const ConfigLayout* configLayout(int command);
// Every known layout, for seeding a device's store.
const std::vector<ConfigLayout>& configLayouts();
inline int wholeSize(const ConfigLayout& l)
{
    return l.entryBytes * l.entries;
}

// LAN discovery datagrams (UDP on loopback): "LWD1", u16 type, u16 0, then the body; at most
// kMaxDatagramBytes. Answers carry type | kAnswerBit.
constexpr size_t kMaxDatagramBytes = 1400;
enum class DiscoveryType : uint16_t {
    Search = 1,    // empty body; each device answers with a 312-byte LW_SEARCH_ANSWER
    ResolveId = 2, // text id -> i32 result, u32 port (the device's service port on 127.0.0.1)
    SetNet = 3, // i32 command, i32 channel, bytes block (144, names the device by its MAC text) -> i32 result
};
std::vector<uint8_t> makeDatagram(uint16_t type, const std::vector<uint8_t>& body);
// Checks the frame of a datagram; on success *type and the body span are set.
bool parseDatagram(const uint8_t* data, size_t len, uint16_t* type, const uint8_t** body, size_t* bodyLen);

} // namespace lwwire
