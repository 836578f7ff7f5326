#pragma once
// Brightness, contrast, saturation and hue of a port, applied to I420 pictures in place.
// Each value runs 0..128 with 64 neutral:
//   brightness adds (b - 64) * 2 to luma;            contrast scales luma around 128 by c / 64;
//   saturation scales chroma around 128 by s / 64;   hue turns chroma by (h - 64) / 64 * 180 degrees.
// Tables are built once per change, so applying costs one lookup per byte. A ColorAdjust belongs to
// one port's decode thread; ColorSettings is a plain value the API threads hand over.

#include <array>
#include <cstdint>
#include <vector>

namespace playapi {

struct ColorSettings {
    int brightness = 64;
    int contrast = 64;
    int saturation = 64;
    int hue = 64;

    static bool valid(int value) { return value >= 0 && value <= 128; }
    bool neutral() const { return brightness == 64 && contrast == 64 && saturation == 64 && hue == 64; }
    bool operator==(const ColorSettings& o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation &&
               hue == o.hue;
    }
    bool operator!=(const ColorSettings& o) const { return !(*this == o); }
};

class ColorAdjust {
public:
    void configure(const ColorSettings& s);
    const ColorSettings& settings() const { return m_settings; }
    // apply would change nothing.
    bool identity() const { return m_lumaIdentity && m_chromaIdentity; }
    void apply(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height) const;

private:
    ColorSettings m_settings;
    bool m_lumaIdentity = true;
    bool m_chromaIdentity = true;
    std::array<uint8_t, 256> m_luma{};
    std::vector<uint16_t> m_chroma; // index (u << 8) | v -> (u' << 8) | v'
};

} // namespace playapi
