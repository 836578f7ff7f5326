/*
 * Implements the Blowfish block cipher over 64-bit blocks held as two big-endian 32-bit halves.
 * The constructor mixes the key into tables copied from the built-in initial values, then uses the
 * block encryption itself to regenerate every P and S entry. Encrypt and Decrypt run CBC, CFB or
 * plain per-block mode over whole buffers, and each call starts from the chain block given at
 * construction.
 */
#include "BlowfishCipher.h"

#include <cstring>

#include "BlowfishTables.inc" // kBlowfishInitP, kBlowfishInitS: generated at build time

namespace {

CipherBlock LoadBlock(const uint8_t* p)
{
    CipherBlock b;
    // Byte 0 is the most significant, so the bytes 01 02 03 04 load as 0x01020304.
    b.left = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    b.right = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
    return b;
}

void StoreBlock(const CipherBlock& b, uint8_t* p)
{
    p[0] = uint8_t(b.left >> 24);
    p[1] = uint8_t(b.left >> 16);
    p[2] = uint8_t(b.left >> 8);
    p[3] = uint8_t(b.left);
    p[4] = uint8_t(b.right >> 24);
    p[5] = uint8_t(b.right >> 16);
    p[6] = uint8_t(b.right >> 8);
    p[7] = uint8_t(b.right);
}

CipherBlock Xor(const CipherBlock& a, const CipherBlock& b)
{
    return CipherBlock{a.left ^ b.left, a.right ^ b.right};
}

} // namespace

BlowfishCipher::BlowfishCipher(const uint8_t* key, int keyLength, const CipherBlock& chain) : m_chain(chain)
{
    std::memcpy(m_P, kBlowfishInitP, sizeof m_P);
    std::memcpy(m_S, kBlowfishInitS, sizeof m_S);

    // Key bytes beyond kMaxKeyBytes are ignored.
    if (keyLength > kMaxKeyBytes)
        keyLength = kMaxKeyBytes;
    if (key && keyLength > 0) {
        int k = 0;
        for (int i = 0; i < 18; ++i) {
            uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                // Key bytes repeat cyclically: with a 5-byte key, P[0] takes bytes 0..3 and P[1]
                // takes bytes 4, 0, 1, 2.
                word = (word << 8) | key[k];
                k = (k + 1) % keyLength;
            }
            m_P[i] ^= word;
        }
    }

    CipherBlock block;
    for (int i = 0; i < 18; i += 2) {
        // Each encryption uses the P and S entries replaced so far, so the order of these loops
        // determines the final tables.
        EncryptBlock(block);
        m_P[i] = block.left;
        m_P[i + 1] = block.right;
    }
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(block);
            m_S[s][i] = block.left;
            m_S[s][i + 1] = block.right;
        }
    }
}

uint32_t BlowfishCipher::F(uint32_t x) const
{
    // Splits x into its four bytes, high byte first, one per S-box.
    return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xff]) ^ m_S[2][(x >> 8) & 0xff]) + m_S[3][x & 0xff];
}

void BlowfishCipher::EncryptBlock(CipherBlock& block) const
{
    uint32_t l = block.left, r = block.right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i + 1];
        l ^= F(r);
    }
    l ^= m_P[16];
    r ^= m_P[17];
    // The halves leave exchanged, which lets DecryptBlock run the same rounds with P in reverse
    // order.
    block.left = r;
    block.right = l;
}

void BlowfishCipher::DecryptBlock(CipherBlock& block) const
{
    uint32_t l = block.left, r = block.right;
    // Runs the same rounds as EncryptBlock, applying P[17] down to P[0].
    for (int i = 16; i > 0; i -= 2) {
        l ^= m_P[i + 1];
        r ^= F(l);
        r ^= m_P[i];
        l ^= F(r);
    }
    l ^= m_P[1];
    r ^= m_P[0];
    block.left = r;
    block.right = l;
}

bool BlowfishCipher::Encrypt(uint8_t* data, size_t n, CipherMode mode) const
{
    return Encrypt(data, data, n, mode);
}

bool BlowfishCipher::Decrypt(uint8_t* data, size_t n, CipherMode mode) const
{
    return Decrypt(data, data, n, mode);
}

bool BlowfishCipher::Encrypt(const uint8_t* src, uint8_t* dst, size_t n, CipherMode mode) const
{
    // Only whole blocks are handled; any other length returns false with dst untouched.
    if (n == 0 || n % 8 != 0)
        return false;
    // The chain is local, so consecutive calls do not continue one stream.
    CipherBlock chain = m_chain;
    for (size_t off = 0; off < n; off += 8) {
        CipherBlock b = LoadBlock(src + off);
        switch (mode) {
        case CIPHER_CBC:
            b = Xor(b, chain);
            EncryptBlock(b);
            chain = b;
            break;
        case CIPHER_CFB: {
            CipherBlock k = chain;
            EncryptBlock(k);
            // CFB needs only EncryptBlock: the keystream is the encrypted previous ciphertext
            // block.
            b = Xor(b, k);
            chain = b;
            break;
        }
        default:
            EncryptBlock(b);
            break;
        }
        StoreBlock(b, dst + off);
    }
    return true;
}

bool BlowfishCipher::Decrypt(const uint8_t* src, uint8_t* dst, size_t n, CipherMode mode) const
{
    if (n == 0 || n % 8 != 0)
        return false;
    CipherBlock chain = m_chain;
    for (size_t off = 0; off < n; off += 8) {
        // The ciphertext is kept before dst is written, since src and dst may be the same buffer
        // and the chain needs the original block.
        const CipherBlock cipher = LoadBlock(src + off);
        CipherBlock b = cipher;
        switch (mode) {
        case CIPHER_CBC:
            DecryptBlock(b);
            b = Xor(b, chain);
            chain = cipher;
            break;
        case CIPHER_CFB: {
            CipherBlock k = chain;
            EncryptBlock(k);
            b = Xor(cipher, k);
            chain = cipher;
            break;
        }
        default:
            DecryptBlock(b);
            break;
        }
        StoreBlock(b, dst + off);
    }
    return true;
}
