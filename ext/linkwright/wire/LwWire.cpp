/*
 * Encodes and decodes the TCP message protocol: fixed 16-byte little-endian headers, per-type body
 * bounds, and body fields. Senders use BodyWriter to fill a body and appendMessage to frame it.
 * Receivers feed stream chunks to MessageParser, take whole messages from next() and read their
 * bodies with BodyReader. The file also holds the static table of configuration record layouts and
 * the framing of the discovery datagrams.
 */
#include "LwWire.h"

#include <cstring>

namespace lwwire {

namespace {

// Assembled byte by byte, so the value is little-endian on any host.
uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

uint32_t maxBodyFor(uint16_t type)
{
    // The answer bit is stripped before the switch. GetConfig request 10 is bounded by the control
    // size, while its answer 0x800A may carry a whole configuration record.
    const bool answer = (type & kAnswerBit) != 0;
    switch (MsgType(type & ~kAnswerBit)) {
    case MsgType::GetConfig:
    case MsgType::Special:
        return answer ? kMaxConfigBodyBytes : kMaxControlBodyBytes;
    case MsgType::SetConfig:
        return answer ? kMaxControlBodyBytes : kMaxConfigBodyBytes;
    case MsgType::MediaFrame:
    case MsgType::TalkAudio:
    case MsgType::TalkData:
        // A zero bound for answers to one-way types makes the parser reject such answers as
        // unknown.
        return answer ? 0 : kMaxMediaBodyBytes;
    case MsgType::Position:
    case MsgType::Alarm:
        return answer ? 0 : kMaxControlBodyBytes;
    case MsgType::Login:
    case MsgType::Logout:
    case MsgType::AlarmOpen:
    case MsgType::AlarmClose:
    case MsgType::StreamOpen:
    case MsgType::StreamClose:
    case MsgType::RecordFind:
    case MsgType::PlayFile:
    case MsgType::PlayTime:
    case MsgType::PlayStop:
    case MsgType::PlayControl:
    case MsgType::Ptz:
    case MsgType::DeviceAction:
    case MsgType::TalkStart:
    case MsgType::TalkStop:
    case MsgType::KeyFrame:
    case MsgType::AudioEnable:
    case MsgType::MouseClick:
    case MsgType::Identity:
        return kMaxControlBodyBytes;
    }
    // Values outside the enum land here, and next() treats this 0 as an unknown type.
    return 0;
}

void writeHeader(const Header& h, uint8_t* out)
{
    std::memcpy(out, kMagic, 4);
    out[4] = uint8_t(h.type);
    out[5] = uint8_t(h.type >> 8);
    out[6] = uint8_t(h.flags);
    out[7] = uint8_t(h.flags >> 8);
    put32(out + 8, h.seq);
    put32(out + 12, h.length);
}

void appendMessage(std::vector<uint8_t>& out, uint16_t type, uint32_t seq, const std::vector<uint8_t>& body)
{
    const size_t at = out.size();
    // The buffer grows first so the header is written in place after any messages already there;
    // several messages can share one buffer. flags stays 0 from the Header default.
    out.resize(at + kHeaderSize + body.size());
    Header h;
    h.type = type;
    h.seq = seq;
    h.length = uint32_t(body.size());
    writeHeader(h, out.data() + at);
    if (!body.empty())
        std::memcpy(out.data() + at + kHeaderSize, body.data(), body.size());
}

bool MessageParser::feed(const uint8_t* data, size_t len)
{
    if (m_failed)
        return false;
    if (len == 0)
        return true;
    if (!data) {
        m_failed = true;
        m_error = "null data";
        return false;
    }
    // Consumed bytes stay at the front until all are consumed or more than 64 KiB have piled up,
    // so small feeds do not move data each time. Either compaction moves the buffer, which is why
    // a body pointer from next() dies at the next feed.
    if (m_pos > 0 && m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    } else if (m_pos > 64 * 1024) {
        m_buf.erase(m_buf.begin(), m_buf.begin() + std::ptrdiff_t(m_pos));
        m_pos = 0;
    }
    m_buf.insert(m_buf.end(), data, data + len);
    return true;
}

MessageParser::Result MessageParser::next(Header* header, const uint8_t** body)
{
    if (m_failed)
        return Result::Failed;
    const size_t avail = m_buf.size() - m_pos;
    if (avail < kHeaderSize)
        return Result::NeedMore;
    const uint8_t* p = m_buf.data() + m_pos;
    Header h;
    // Fields are decoded before the magic check; they are only used once every check passes.
    h.type = uint16_t(p[4] | (p[5] << 8));
    h.flags = uint16_t(p[6] | (p[7] << 8));
    h.seq = get32(p + 8);
    h.length = get32(p + 12);
    if (std::memcmp(p, kMagic, 4) != 0) {
        m_error = "bad magic";
    } else if (h.flags != 0) {
        m_error = "unknown flags";
    } else if (maxBodyFor(h.type) == 0) {
        m_error = "unknown message type";
    } else if (h.length > maxBodyFor(h.type)) {
        m_error = "body longer than its bound";
    } else {
        // The sum cannot overflow, because length is already at most the media bound.
        if (avail < kHeaderSize + h.length)
            return Result::NeedMore;
        if (header)
            *header = h;
        if (body)
            *body = p + kHeaderSize;
        m_pos += kHeaderSize + h.length;
        return Result::Message;
    }
    // Every validation failure drops all buffered bytes, and the failed state never clears.
    m_failed = true;
    m_buf.clear();
    m_pos = 0;
    return Result::Failed;
}

BodyWriter& BodyWriter::u8(uint8_t v)
{
    m_out.push_back(v);
    return *this;
}

BodyWriter& BodyWriter::u16(uint16_t v)
{
    m_out.push_back(uint8_t(v));
    m_out.push_back(uint8_t(v >> 8));
    return *this;
}

BodyWriter& BodyWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

BodyWriter& BodyWriter::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        m_out.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

BodyWriter& BodyWriter::bytes(const void* data, size_t len)
{
    u32(uint32_t(len));
    if (len)
        m_out.insert(m_out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    return *this;
}

BodyWriter& BodyWriter::text(const char* s)
{
    // strnlen caps the length, so a longer string sends only its first 256 bytes; null sends an
    // empty block.
    const size_t n = s ? strnlen(s, kMaxTextBytes) : 0;
    return bytes(s, n);
}

bool BodyReader::take(size_t n)
{
    // Written as a subtraction because m_pos never exceeds m_len, so m_pos + n cannot overflow.
    // Once ok is false, every later read fails.
    if (!m_ok || m_len - m_pos < n) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t BodyReader::u8()
{
    if (!take(1))
        return 0;
    return m_p[m_pos++];
}

uint16_t BodyReader::u16()
{
    if (!take(2))
        return 0;
    const uint16_t v = uint16_t(m_p[m_pos] | (m_p[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t BodyReader::u32()
{
    if (!take(4))
        return 0;
    const uint32_t v = get32(m_p + m_pos);
    m_pos += 4;
    return v;
}

uint64_t BodyReader::u64()
{
    // The low word is read first. If the high word runs out, the result is 0 rather than half a
    // value.
    const uint64_t lo = u32();
    const uint64_t hi = u32();
    return m_ok ? (lo | (hi << 32)) : 0;
}

const uint8_t* BodyReader::bytes(size_t* len, size_t maxLen)
{
    *len = 0;
    const uint32_t n = u32();
    // A block longer than maxLen fails the reader even when its bytes are present.
    if (!m_ok || n > maxLen || !take(n)) {
        m_ok = false;
        return nullptr;
    }
    const uint8_t* p = m_p + m_pos;
    m_pos += n;
    *len = n;
    return p;
}

std::string BodyReader::text()
{
    size_t n = 0;
    const uint8_t* p = bytes(&n, kMaxTextBytes);
    if (!p)
        return std::string();
    const char* s = reinterpret_cast<const char*>(p);
    // Stops at the first zero byte: a block "ab\0cd" of 5 bytes gives "ab".
    return std::string(s, strnlen(s, n));
}

const std::vector<ConfigLayout>& configLayouts()
{
    // Device records, then per-channel records. The sizes are those of the device's own structures;
    // where two sizes exist for one command (59, 111) the longer one is kept and a shorter read gets
    // its first bytes.
    static const std::vector<ConfigLayout> layouts = {
        {1, 466708, 1}, {2, 4240, 1},   {3, 4272, 1},   {4, 4240, 1},   {5, 4164, 1},    {6, 4196, 1},
        {7, 4164, 1},   {8, 100, 1},    {9, 252, 1},    {10, 4692, 1},  {11, 3204, 1},   {15, 324, 1},
        {17, 404, 1},   {18, 192, 1},   {20, 144, 1},   {29, 24, 1},    {34, 2504, 1},   {36, 516, 1},
        {37, 144, 1},   {38, 1680, 1},  {39, 524, 1},   {40, 208, 1},   {41, 216, 1},    {42, 212, 1},
        {44, 472, 1},   {45, 32, 1},    {57, 1720, 1},  {59, 332, 1},   {60, 208, 1},    {65, 16, 1},
        {66, 284, 1},   {67, 1404, 1},  {69, 1380, 1},  {73, 412, 1},   {74, 68, 1},     {81, 124, 1},
        {82, 68, 1},    {84, 3204, 1},  {88, 48, 1},    {89, 4220, 1},  {92, 520, 1},    {93, 1028, 1},
        {111, 1464, 1}, {114, 4, 1},    {115, 324, 1},  {116, 2052, 1}, {117, 10500, 1}, {19, 396, 32},
        {21, 60, 32},   {23, 1360, 64}, {24, 1688, 32}, {25, 1560, 32}, {26, 1556, 32},  {27, 1560, 32},
        {30, 348, 32},  {31, 64, 32},   {79, 2296, 32}, {83, 60, 32},   {106, 2952, 32},
    };
    return layouts;
}

const ConfigLayout* configLayout(int command)
{
    // Linear scan over the static table; the returned pointer stays valid for the program's life.
    for (const ConfigLayout& l : configLayouts())
        if (l.command == command)
            return &l;
    return nullptr;
}

std::vector<uint8_t> makeDatagram(uint16_t type, const std::vector<uint8_t>& body)
{
    // An 8-byte head: the readable tag, the type in little-endian order, then two zero bytes.
    std::vector<uint8_t> out(8 + body.size());
    const uint8_t head[8] = {'L', 'W', 'D', '1', uint8_t(type), uint8_t(type >> 8), 0, 0};
    std::memcpy(out.data(), head, 8);
    if (!body.empty())
        std::memcpy(out.data() + 8, body.data(), body.size());
    return out;
}

bool parseDatagram(const uint8_t* data, size_t len, uint16_t* type, const uint8_t** body, size_t* bodyLen)
{
    // The two reserved bytes must be zero. The type is not checked here; callers compare it
    // themselves.
    if (!data || len < 8 || len > kMaxDatagramBytes || std::memcmp(data, "LWD1", 4) != 0 || data[6] ||
        data[7])
        return false;
    *type = uint16_t(data[4] | (data[5] << 8));
    *body = data + 8;
    *bodyLen = len - 8;
    return true;
}

} // namespace lwwire
