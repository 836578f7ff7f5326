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
#include <sys/stat.h>

namespace DownloadConversion {

// Asked between chunks of the stream: true ends the conversion there (the program is closing).
using StopCheck = std::function<bool()>;

enum class Outcome {
    Written, // the file holds its type (or the stream was left as it is): *writtenPath
    Failed,  // what was written is gone; the stream stays (the caller removes it)
    Stopped, // stopped: what was written is gone; the stream stays whole under its name
};

// Writes the frame stream in streamPath (the download's file the device wrote, a download name:
// ownfiles::NewDownloadPath of *finalPath) as finalPath's type, into a file made new under a download
// name of its own (the owner's alone; a name where anything stands is passed over for the next);
// *writtenPath gets that file's path, or streamPath when the stream is left as it is. The stream is
// read from the file judged this OS user's regular file (no link followed) and stays whole under its
// name whatever the outcome. *finalPath gets the extension the file's content calls for. Failed with a
// reason (a language text followed by the cause) when the stream holds no picture that can be written
// or the file cannot be written. Stopped (with a reason) when stopped() turns true while it writes.
// Either way what was written is removed, so a half-written file never stands in for the download.
// *writtenFile (when given) gets what identifies the file at *writtenPath when Written (its device and
// inode: the file written, or the stream judged), st_ino 0 when the stream could not be judged.
Outcome Convert(const QString& streamPath, QString* finalPath, QString* writtenPath, QString* reason,
                const StopCheck& stopped = {}, struct stat* writtenFile = nullptr);

// Makes a file new (ownfiles::CreateNewFile) under a download name of finalPath
// (ownfiles::NewDownloadPath): a name where anything stands (a file, a link, another user's file) is
// passed over for the next. The fd with *path, or -1 with errno.
int CreateDownloadFile(const QString& finalPath, QString* path);

// Removes the file at path when it is this OS user's regular file, judged on the opened file (no
// link followed) and still at the name when removed: true when removed.
bool DropOwnFile(const QString& path);

} // namespace DownloadConversion
