#pragma once
// Byte ranges and fields of the configuration records. A range carries its length: every conversion
// checks its ranges against the layout it reads and writes before it touches a byte, and refuses
// (false, nothing written) a range that is too short. The field helpers below then trust the offsets
// they are given. Records are little-endian, as this machine is. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quensdk {

struct ConstBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool Holds(size_t bytes) const { return data && size >= bytes; }
};

struct Bytes {
    uint8_t* data = nullptr;
    size_t size = 0;

    bool Holds(size_t bytes) const { return data && size >= bytes; }
    operator ConstBytes() const { return ConstBytes{data, size}; }
    // The part from offset on (empty when offset is beyond the end).
    Bytes From(size_t offset) const { return offset <= size ? Bytes{data + offset, size - offset} : Bytes{}; }
};

inline ConstBytes From(ConstBytes range, size_t offset)
{
    return offset <= range.size ? ConstBytes{range.data + offset, range.size - offset} : ConstBytes{};
}

inline int32_t IntAt(const uint8_t* record, size_t offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

inline void SetIntAt(uint8_t* record, size_t offset, int32_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Converts the CP936 text of a field (at most srcWidth bytes, ending at its first zero) to UTF-8 and
// puts it in a field of dstWidth bytes: cut at a whole character, the rest zero. A text that fills the
// field keeps no terminator; readers bound the field by its width. src may be dst (in place).
void AnsiFieldToUtf8(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth);

// The same the other way: the UTF-8 text of a field to CP936, cut at a whole character to dstWidth
// bytes, the rest zero. Undecodable bytes are skipped. src may be dst.
void Utf8FieldToAnsi(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth);

// Copies the text of a field (at most srcWidth bytes, ending at its first zero) into a field of
// dstWidth bytes, cut to fit, the rest zero. src may be dst.
void CopyTextField(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth);

} // namespace quensdk
