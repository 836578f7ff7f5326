#pragma once
// Snapshots: a picture written as JPEG or BMP with libavcodec. Runs on the caller's thread; the picture
// is shared read-only with the decode thread.

#include "Picture.h"

#include <string>

namespace playapi {

enum class SnapshotFormat { Jpeg, Bmp };

// Encodes the picture; false (with the reason) when the encoder fails.
bool encodeSnapshot(const Picture& picture, SnapshotFormat format, std::vector<uint8_t>& out,
                    std::string* error);

// Encodes and writes the file through a temporary name.
bool writeSnapshot(const Picture& picture, SnapshotFormat format, const std::string& path,
                   std::string* error);

} // namespace playapi
