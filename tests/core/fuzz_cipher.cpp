// Stored ciphertexts (Config.ini, user and role files) come from outside the program: any text must
// be refused or deciphered within bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "TextCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // First byte picks the suffix length, the rest is the text.
    const size_t suffixLen = size ? data[0] % 12 : 0;
    const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    const std::string suffix(suffixLen, 's');
    char out[64];
    DecryptString(text.c_str(), out, sizeof out, suffix.c_str());
    DecryptText(text.c_str(), out, sizeof out);
    char hex[kMaxCipherHexChars + 1];
    if (EncryptString(text.c_str(), hex, suffix.c_str())) {
        char back[kMaxCipherBytes + 1];
        if (!DecryptString(hex, back, suffix.c_str()) || std::strcmp(back, text.c_str()) != 0)
            __builtin_trap(); // every value written must read back
    }
    return 0;
}
