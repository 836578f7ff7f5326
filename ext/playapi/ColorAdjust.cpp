/*
 * configure() turns the four settings into a 256-entry luma table and a 65536-entry table that
 * maps each (u, v) pair together, and skips either table when its settings are neutral. apply()
 * then rewrites the planes in place through those tables.
 */
#include "ColorAdjust.h"

#include <algorithm>
#include <cmath>

namespace playapi {

namespace {
uint8_t clampByte(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
} // namespace

void ColorAdjust::configure(const ColorSettings& s)
{
    m_settings = s;
    m_lumaIdentity = s.brightness == 64 && s.contrast == 64;
    m_chromaIdentity = s.saturation == 64 && s.hue == 64;
    if (!m_lumaIdentity) {
        // For example, contrast 96 and brightness 80 give gain 1.5 and offset 32, so luma 100 maps
        // to 118 and luma 200 clamps to 255.
        const double gain = s.contrast / 64.0;
        const double offset = (s.brightness - 64) * 2.0;
        for (int i = 0; i < 256; ++i)
            m_luma[i] = clampByte((i - 128) * gain + 128 + offset);
    }
    if (m_chromaIdentity) {
        m_chroma.clear();
        m_chroma.shrink_to_fit();
    } else {
        const double gain = s.saturation / 64.0;
        // U and V are turned together around 128 and then scaled, so one table indexed by both is
        // needed.
        const double angle = (s.hue - 64) / 64.0 * M_PI;
        const double c = std::cos(angle) * gain;
        const double sn = std::sin(angle) * gain;
        m_chroma.resize(65536);
        for (int u = 0; u < 256; ++u) {
            for (int v = 0; v < 256; ++v) {
                const double u0 = u - 128;
                const double v0 = v - 128;
                const uint8_t u1 = clampByte(u0 * c - v0 * sn + 128);
                const uint8_t v1 = clampByte(u0 * sn + v0 * c + 128);
                m_chroma[(u << 8) | v] = static_cast<uint16_t>((u1 << 8) | v1);
            }
        }
    }
}

void ColorAdjust::apply(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height) const
{
    if (!m_lumaIdentity) {
        // The planes are read as contiguous: width bytes per luma row and width / 2 per chroma
        // row. Odd sizes round the chroma count down.
        const size_t n = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < n; ++i)
            y[i] = m_luma[y[i]];
    }
    if (!m_chromaIdentity) {
        const size_t n = static_cast<size_t>(width / 2) * (height / 2);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t uv = m_chroma[(u[i] << 8) | v[i]];
            u[i] = static_cast<uint8_t>(uv >> 8);
            v[i] = static_cast<uint8_t>(uv & 0xFF);
        }
    }
}

} // namespace playapi
