#pragma once
// The plug-in's trace lines (login paths, port mapping, stream starts, LAN search). They go to stderr
// when the environment variable QUENSDK_TRACE is set and non-empty, else nowhere. Any thread.

namespace quensdk {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace quensdk
