/*
 * Builds and reads the DDNS messages: a 16-byte little-endian header (magic, type, a zero field,
 * sequence number, body length) followed by the body. makeMessage and queryBody make what a client
 * sends, while answerBody and readAnswer write and check an answer's result code and entry.
 * MessageParser gathers received chunks in one buffer and hands out whole messages in place by
 * moving an offset; once a header fails its check it stays failed.
 */
#include "FarlookWire.h"

#include <cstring>

namespace farlookwire {

namespace {

constexpr uint8_t kMagic[4] = {'F', 'L', 'K', '1'};

// Low byte first: 0x1234 is written as 0x34, 0x12.
void putU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint16_t getU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

std::vector<uint8_t> makeMessage(uint16_t type, uint32_t seq, const uint8_t* body, size_t length)
{
    std::vector<uint8_t> out(kHeaderSize + length);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    putU16(out.data() + 4, type);
    // The reserved field must be 0, or next() rejects the header.
    putU16(out.data() + 6, 0);
    putU32(out.data() + 8, seq);
    putU32(out.data() + 12, uint32_t(length));
    if (length)
        std::memcpy(out.data() + kHeaderSize, body, length);
    return out;
}

std::vector<uint8_t> queryBody(const std::string& id)
{
    // A 64-byte id or one holding a zero gives an empty body, which Farlook_QueryDevByID returns
    // as FARLOOK_ERR_SEND_QUERY.
    if (id.empty() || id.size() > FARLOOK_MAX_ID_BYTES || id.find('\0') != std::string::npos)
        return {};
    return std::vector<uint8_t>(id.begin(), id.end());
}

std::vector<uint8_t> answerBody(int result, const FARLOOK_ANSWER* entry)
{
    std::vector<uint8_t> out(4);
    putU32(out.data(), uint32_t(result));
    // An error result, or FARLOOK_OK with no entry, is sent as the four result bytes alone.
    if (result == FARLOOK_OK && entry) {
        const auto* p = reinterpret_cast<const uint8_t*>(entry);
        out.insert(out.end(), p, p + sizeof *entry);
    }
    return out;
}

bool readAnswer(const uint8_t* body, size_t length, int* result, FARLOOK_ANSWER* entry)
{
    if (!body || length < 4)
        return false;
    const int r = int(getU32(body));
    if (r == FARLOOK_OK) {
        // A found entry must make the body exactly 4 + 284 = 288 bytes; an error result must come
        // with nothing after it.
        if (length != 4 + sizeof(FARLOOK_ANSWER))
            return false;
        if (entry) {
            std::memcpy(entry, body + 4, sizeof *entry);
            // The server's texts may come without their zero: end them inside their fields.
            entry->szDevId[sizeof entry->szDevId - 1] = 0;
            entry->szAddress[sizeof entry->szAddress - 1] = 0;
        }
    } else if (length != 4) {
        return false;
    }
    *result = r;
    return true;
}

void MessageParser::feed(const uint8_t* data, size_t length)
{
    if (m_failed || !data || !length)
        return;
    // Consumed bytes are dropped only here, so a body handed out by next() stays in place until
    // the next feed.
    if (m_consumed) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_consumed));
        m_consumed = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + length);
}

MessageParser::Result MessageParser::next(Header* header, const uint8_t** body)
{
    if (m_failed)
        return Result::Failed;
    const size_t available = m_buffer.size() - m_consumed;
    if (available < kHeaderSize)
        return Result::NeedMore;
    const uint8_t* p = m_buffer.data() + m_consumed;
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0 || getU16(p + 6) != 0) {
        m_failed = true;
        m_error = "damaged header";
        return Result::Failed;
    }
    const uint32_t length = getU32(p + 12);
    if (length > kMaxBodyBytes) {
        m_failed = true;
        m_error = "body too long";
        return Result::Failed;
    }
    // The length was already capped at kMaxBodyBytes, so this sum cannot overflow; a 300-byte body
    // needs 316 bytes available.
    if (available < kHeaderSize + length)
        return Result::NeedMore;
    header->type = getU16(p + 4);
    header->seq = getU32(p + 8);
    header->length = length;
    *body = p + kHeaderSize;
    m_consumed += kHeaderSize + length;
    return Result::Message;
}

} // namespace farlookwire
