#pragma once
// Marks the classes and functions libPaneron.so exports; everything else in the library stays hidden.
#if defined(__GNUC__)
#define PANERON_EXPORT __attribute__((visibility("default")))
#else
#define PANERON_EXPORT
#endif
