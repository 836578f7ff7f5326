#pragma once
// G.711 encoders for the talk audio sent to devices (ITU-T G.711 segment rules, as libavcodec's
// pcm_alaw / pcm_mulaw decoders read them). Both tables are built at compile time; the functions are
// reentrant.
#include <cstdint>

// One code per signed 16-bit sample.
uint8_t G711AlawSample(int16_t sample);
uint8_t G711MulawSample(int16_t sample);

// Encode length / 2 little-endian signed 16-bit samples (a trailing odd byte is ignored) into as many
// bytes of output; *count = length / 2. Return 1, or 0 (nothing written) for a null pointer or a
// negative length.
int G711AlawEncode(const uint8_t* samples, uint8_t* output, int length, int* count);
int G711MulawEncode(const uint8_t* samples, uint8_t* output, int length, int* count);
