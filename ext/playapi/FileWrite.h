#pragma once
// Files this library writes appear whole or not at all: they are written under a temporary name in the
// target folder and given their name from the file written, never over a file that stands there. The
// functions are reentrant and run on the caller's thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace playapi {

// Writes len bytes to path through a temporary file, which takes the name from its descriptor
// (ownfiles::PlaceOwnFile); false on any error, with the system's error number of the step that failed
// in errno: EEXIST when a file (a link among them) stands at path, which is never replaced.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t len, std::string* error);

// Opens a new temporary file beside finalPath for a file that is written over time and renamed when
// complete (ownfiles::NewPartialFile: a name no operator gives a file, which the next start recovers or
// removes should this process die; a name something already takes gives the next one), made by this
// call and the owner's alone: an existing name, a link among them, is never opened nor written
// through. nullptr with errno set; *partial the temporary file's path.
FILE* createPartialFile(const std::string& finalPath, std::string* partial);

} // namespace playapi
