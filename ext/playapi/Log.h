#pragma once
// Log lines of the decoder library go to standard error with the prefix "playapi: ". Damaged input can
// repeat an error on every frame, so warnings of one kind on one port are limited to one line in
// kLogIntervalMs (the lines dropped in between are counted in the next one). Any thread may log; one
// lock serialises the lines and the limits.

#include <cstdarg>

namespace playapi {

constexpr int kLogIntervalMs = 5000;

enum class LogKind { Input, Decode, File, Record, Snapshot, Audio, Api, Count };

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLimited(int port, LogKind kind, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

} // namespace playapi
