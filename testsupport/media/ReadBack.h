#pragma once
// Written files read back in the test's own process with libavformat and libavcodec, the libraries
// ffprobe and ffmpeg are made of, without their start-up (about 0.2 s a process, most of a test's time
// on a small file). The tests that check a kind of file with the outside tools also check that these
// readers agree with them. Reentrant, except readDecodeErrors() (it takes over FFmpeg's log for the
// duration of the call).

#include <cstdint>
#include <string>
#include <vector>

namespace testmedia {

// What `ffprobe -print_format json -show_format -show_streams -show_packets` prints, with the fields
// the tests read: format.format_name; per stream index, codec_type, codec_name, profile, width and
// height (video), sample_rate and channels (audio), r_frame_rate, time_base; per packet stream_index,
// pts and flags. Empty when the file cannot be read.
std::string readJson(const std::string& path);

// The error lines FFmpeg logs while the whole file is demuxed and every stream decoded, as
// `ffmpeg -v error -i <file> -f null -` would print them: empty when the file decodes cleanly.
std::string readDecodeErrors(const std::string& path);

// What probeVideo() says of the first video stream: "codec,width,height,frames", frames counted by
// decoding them. Empty when the file cannot be read.
std::string readVideo(const std::string& path);

// The first picture of a file (a snapshot), converted to tightly packed I420 as
// `ffmpeg -i <file> -pix_fmt yuv420p -f rawvideo` would write it.
bool readFirstPicture(const std::string& path, std::vector<uint8_t>& i420, int* width, int* height);

} // namespace testmedia
