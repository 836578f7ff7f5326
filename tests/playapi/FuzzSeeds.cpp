// Writes the seed corpora of the decoder library's file, pacing and recording fuzz targets and of the
// MP4 writer's, from small encoded test clips: playapi_fuzz_seeds <source folder>. The seeds live in
// the tree; run this again only to make them anew (the encoders may give other bytes each time).

#include "MediaFrame.h"
#include "StreamRecorder.h"
#include "StreamSource.h"
#include "TestMedia.h"
#include "WavFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace testmedia;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kT0 = 1709626150000ull; // 2024-03-05 08:09:10 UTC

bool put(const fs::path& dir, const char* name, uint8_t first, const std::vector<uint8_t>& body)
{
    fs::create_directories(dir);
    std::vector<uint8_t> bytes{first};
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (!writeFile((dir / name).string(), bytes)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
        return false;
    }
    return true;
}

// The stream recorded into a file of the type, as the library records a port.
std::vector<uint8_t> recorded(const std::vector<uint8_t>& stream, playapi::StreamRecorder::Type type,
                              const fs::path& scratch)
{
    const std::string path = (scratch / "seed.rec").string();
    {
        playapi::StreamRecorder recorder(0, path, type);
        mediaframe::FrameParser parser;
        parser.feed(stream.data(), stream.size());
        mediaframe::FrameHeader h;
        const uint8_t* payload = nullptr;
        while (parser.next(&h, &payload) == mediaframe::FrameParser::Result::Frame)
            recorder.write(playapi::toEncodedFrame(h, payload));
        recorder.finish();
    }
    std::vector<uint8_t> bytes;
    readFile(path, bytes);
    fs::remove(path);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path scratch = fs::temp_directory_path();
    EncodedVideo h264, h265;
    std::string error;
    if (!encodePattern(AV_CODEC_ID_H264, 64, 64, 4, 2, h264, &error) ||
        !encodePattern(AV_CODEC_ID_HEVC, 64, 64, 3, 3, h265, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> alaw(160, 0xD5);
    std::vector<uint8_t> mixed = frameStream(h264, kT0, 40);
    appendAudio(mixed, mediaframe::MediaCodec::G711A, 8000, 1, kT0 + 20, alaw);
    appendAudio(mixed, mediaframe::MediaCodec::G711A, 8000, 1, kT0 + 40, alaw);
    const std::vector<uint8_t> hevc = frameStream(h265, 0, 40);
    // A recording with a gap and a jump back in its times, for pacing.
    std::vector<uint8_t> jumpy;
    const uint64_t times[] = {kT0, kT0 + 40, kT0 + 9000, kT0 + 20};
    for (size_t i = 0; i < h264.frames.size(); ++i)
        appendVideo(jumpy, h264, i, times[i]);

    using Type = playapi::StreamRecorder::Type;
    const fs::path files = root / "tests/playapi/corpus_files";
    const fs::path pacing = root / "tests/playapi/corpus_pacing";
    const fs::path record = root / "tests/playapi/corpus_record";
    const fs::path mp4 = root / "tests/mp4/corpus_writer";
    playapi::WavWriter wav((scratch / "seed.wav").string(), 8000, 1);
    const std::vector<int16_t> tone = sine(8000, 440, 200, 8000);
    wav.write(tone.data(), tone.size());
    wav.close();
    std::vector<uint8_t> wavBytes;
    readFile((scratch / "seed.wav").string(), wavBytes);
    fs::remove(scratch / "seed.wav");

    // Pacing controls: speed x2, seek to the middle, pause 1 s, step back; then the jumpy recording.
    std::vector<uint8_t> controlled = {uint8_t(0 | (4 << 3)), uint8_t(3 | (15 << 3)), uint8_t(1 | (4 << 3)),
                                       4};
    controlled.insert(controlled.end(), jumpy.begin(), jumpy.end());

    bool ok = true;
    ok &= put(files, "frame_file", 0 + 6 * 21, mixed);
    ok &= put(files, "mp4", 1, recorded(mixed, Type::Mp4, scratch));
    ok &= put(files, "avi", 2 + 6 * 42, recorded(mixed, Type::Avi, scratch));
    ok &= put(files, "raw_h264", 3, annexB(h264));
    ok &= put(files, "raw_h265", 4, annexB(h265));
    ok &= put(files, "mp4_h265", 1 + 6 * 30, recorded(hevc, Type::Mp4, scratch));
    ok &= put(files, "wav", 5, wavBytes);
    ok &= put(pacing, "no_controls", 0, mixed);
    ok &= put(pacing, "speeds_and_seeks", 4, controlled);
    ok &= put(record, "raw", 0, mixed);
    ok &= put(record, "avi", 1, mixed);
    ok &= put(record, "mp4", 2, mixed);
    ok &= put(record, "mp4_h265", 2, hevc);
    ok &= put(mp4, "mp4", 0x40, mixed);
    ok &= put(mp4, "mpg", 0x80 | 0x10, mixed);
    ok &= put(mp4, "mp4_h265", 0x20, hevc);
    return ok ? 0 : 1;
}
