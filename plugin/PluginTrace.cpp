/*
 * Writes printf-style trace lines to stderr, but only when QUENSDK_TRACE is set and non-empty.
 */
#include "PluginTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace quensdk {

void Trace(const char* format, ...)
{
    // Read once, on the first call; later changes to the environment are ignored.
    static const bool enabled = [] {
        const char* v = std::getenv("QUENSDK_TRACE");
        return v && *v;
    }();
    if (!enabled)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
}

} // namespace quensdk
