#pragma once
#include <cstddef>
#include <cstdint>

// One 64-bit block as two 32-bit halves. Bytes map big-endian: bytes 0-3 form the left half with
// byte 0 most significant, bytes 4-7 the right half.
struct CipherBlock {
    uint32_t left = 0;
    uint32_t right = 0;
};

enum CipherMode { CIPHER_ECB = 0, CIPHER_CBC = 1, CIPHER_CFB = 2 };

// The published Blowfish block cipher (64-bit block, 16 rounds, key of up to 448 bits) with ECB,
// CBC and CFB modes. Each Encrypt/Decrypt call starts from the chain block given at construction
// and leaves it unchanged, so consecutive calls do not continue a chain.
//
// Threads: an object is used by one thread; building one per call is cheap enough for short texts.
class BlowfishCipher {
public:
    static constexpr int kMaxKeyBytes = 56;

    // Runs the key schedule; a key longer than 56 bytes is cut to 56.
    BlowfishCipher(const uint8_t* key, int keyLength, const CipherBlock& chain = CipherBlock());

    void EncryptBlock(CipherBlock& block) const;
    void DecryptBlock(CipherBlock& block) const;

    // In place, or from src to dst; n must be a positive multiple of 8, otherwise nothing happens
    // and false is returned.
    bool Encrypt(uint8_t* data, size_t n, CipherMode mode) const;
    bool Encrypt(const uint8_t* src, uint8_t* dst, size_t n, CipherMode mode) const;
    bool Decrypt(uint8_t* data, size_t n, CipherMode mode) const;
    bool Decrypt(const uint8_t* src, uint8_t* dst, size_t n, CipherMode mode) const;

private:
    uint32_t F(uint32_t x) const;

    CipherBlock m_chain; // the chain block given at construction; every call starts from it
    uint32_t m_P[18];
    uint32_t m_S[4][256];
};
