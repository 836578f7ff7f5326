#pragma once
// What a downloaded recording becomes before it takes its final name. The device sends a record file
// in the shared stream frame format (ext/mediaframe: "ZVMF" frame headers); the download's name
// promises a file type (DownloadRules::FileExtension). The stream is written as that type, so that
// any player opens the file and the client's own playback reads it as it reads local recordings:
// - ".mp4" and ".avi": the MP4 library (CMp4Writer): the H.264/H.265 video as the device sent it,
//   its G.711 (or 16-bit PCM) sound as AAC;
// - ".h264" and ".h265": the device's Annex-B video alone, frames of the first video codec from its
//   first key frame on; the extension follows that codec (an H.265 stream named ".h264" is kept as
//   ".h265").
// A file that does not begin with a frame header (a picture, a file the device sends in its final
// form) and any other extension are left as they are.
//
// Reentrant; runs on the caller's thread (the download list's finishing thread, DownloadFinisher) and
// reads and writes the download's folder. It reads the whole stream again and writes the whole file:
// a quarter to a third of a download's time for a ten-minute recording (bench_download), more when its
// sound is encoded.
#include <QString>
#include <functional>

namespace DownloadConversion {

// Asked between chunks of the stream: true ends the conversion there (the program is closing).
using StopCheck = std::function<bool()>;

enum class Outcome {
    Written, // the file holds its type (or was left as it is) under the partial name
    Failed,  // nothing of the download stays behind
    Stopped, // stopped: the device's stream is back whole under the partial name
};

// Rewrites the frame stream in partialPath (DownloadRules::PartialPath of *finalPath) as finalPath's
// type; the written file takes the partial file's name (made new, the owner's alone). *finalPath gets
// the extension the file's content calls for. While it runs, the stream waits under
// ownfiles::DownloadSourcePath, which a later start removes as a leftover of an ended process should
// this one end meanwhile. Failed with
// a reason (a language text followed by the cause) when the stream holds no picture that can be
// written or the file cannot be written. Stopped (with a reason) when stopped() turns true while it
// writes: what it wrote is removed and the stream takes the partial name again, so a half-written file
// never stands in for the download.
Outcome ConvertInPlace(const QString& partialPath, QString* finalPath, QString* reason,
                       const StopCheck& stopped = {});

} // namespace DownloadConversion
