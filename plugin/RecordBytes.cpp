#include "RecordBytes.h"

#include "TextConvert.h"

#include <string>
#include <vector>

namespace quensdk {

namespace {

// The text of a field: up to its first zero, at most width bytes.
std::string FieldText(const uint8_t* field, size_t width)
{
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, width));
}

void PutField(const char* text, size_t length, uint8_t* dst, size_t dstWidth)
{
    std::memset(dst, 0, dstWidth);
    std::memcpy(dst, text, length < dstWidth ? length : dstWidth);
}

} // namespace

void AnsiFieldToUtf8(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth)
{
    const std::string text = FieldText(src, srcWidth);
    // One byte more than the field: the converter always ends with a zero, which the field need not keep.
    std::vector<char> utf8(dstWidth + 1);
    const size_t n = AnsiToUtf8(text.c_str(), text.size(), utf8.data(), utf8.size());
    PutField(utf8.data(), n, dst, dstWidth);
}

void Utf8FieldToAnsi(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth)
{
    const std::string text = FieldText(src, srcWidth);
    std::vector<char> ansi(dstWidth + 2); // the converter ends with two zero bytes
    const size_t n = Utf8ToAnsi(text.c_str(), ansi.data(), ansi.size());
    PutField(ansi.data(), n, dst, dstWidth);
}

void CopyTextField(const uint8_t* src, size_t srcWidth, uint8_t* dst, size_t dstWidth)
{
    const std::string text = FieldText(src, srcWidth);
    PutField(text.data(), text.size(), dst, dstWidth);
}

} // namespace quensdk
