#pragma once
// The files the program writes in the folders the operator chooses (recordings, downloads, pictures,
// sound files), named and made in one place, so that what writes them and what later puts right what a
// killed process left agree, and nothing of the operator's is taken for the program's:
//   - a file being written carries a name no operator gives a file: a dot, the final name, a mark and
//     the writer's process id (".<final>.zorvik-part-<pid>-<n>", a download ".<final>.zorvik-part-<pid>",
//     a download's stream while it is converted ".<final>.zorvik-src-<pid>", a recording's reserve
//     ".<final>.zorvik-reserve-<pid>-<n>"). Only such names are ever recovered or removed, and only when
//     they hold a regular file of this OS user (judged on the opened file; no link is followed);
//   - every such file is made new (O_CREAT | O_EXCL | O_NOFOLLOW: an existing name, a link among them,
//     is never opened nor written through), readable and writable by its owner only (kCameraFileMode):
//     the pictures and recordings are a camera's;
//   - a finished file takes its final name, or the first free numbered name beside it ("<base>_1<ext>",
//     "<base>_2<ext>", ...), in one step that never replaces a file (MoveToFreeName).
// Plain C++ (no Qt): the decoder and device stand-ins use it as the program does. Paths are UTF-8
// bytes as on the disk. Every function is reentrant and runs on the caller's thread.
#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace ownfiles {

// The mode of every file made from camera data (recordings, downloads, pictures, sound, exports of
// recordings): the owner's alone.
constexpr mode_t kCameraFileMode = S_IRUSR | S_IWUSR;

// The mark of each kind of name, as it stands between the final name and the process id.
constexpr char kPartialMark[] = ".zorvik-part-";
constexpr char kSourceMark[] = ".zorvik-src-";
constexpr char kReserveMark[] = ".zorvik-reserve-";

// A file being written that will become finalPath: a fresh serial number of this process each call
// (two writers of one final name never share it).
std::string NewPartialPath(const std::string& finalPath);
// The one partial file of a download of finalPath by this process (the same on every call).
std::string DownloadPartialPath(const std::string& finalPath);
// Where a download's stream waits while it is converted into DownloadPartialPath(finalPath).
std::string DownloadSourcePath(const std::string& finalPath);
// The reserve beside the partial file partialPath (a NewPartialPath): the same final name, process id
// and serial number under the reserve's mark. A path of another form gets a reserve of its own name.
std::string ReservePathFor(const std::string& partialPath);

// What a name (no folder) of the forms above tells.
struct OwnName {
    enum class Kind { Partial, Source, Reserve };
    Kind kind = Kind::Partial;
    std::string finalName; // the name the file was to take
    int64_t pid = 0;       // the process that wrote it
    bool numbered = false; // carries a serial number (a recording, picture or sound file; not a download)
};
// False for a name of any other form (the operator's "notes.part-99999" among them).
bool ParseOwnName(const std::string& name, OwnName* out);

// Makes path new for writing (O_CREAT | O_EXCL | O_NOFOLLOW, kCameraFileMode less the umask): the fd,
// or -1 with errno (EEXIST when anything, a link too, stands at the name).
int CreateNewFile(const std::string& path);

// Opens the file at path for reading when it is a regular file of this OS user, judged on the opened
// file (no link is followed): the fd (st filled in), or -1 (errno ELOOP for a link, EPERM for a file
// that is not this user's regular file).
int OpenOwnFile(const std::string& path, struct stat* st);
// Removes the name path when it still holds the very file opened as st (OpenOwnFile): false with errno
// when it holds another (ESTALE) or cannot be removed.
bool RemoveOwnFile(const std::string& path, const struct stat& st);

// "<base>_<n><ext>" for a name (no folder) and n > 0; the name itself for n == 0. The extension is
// what follows the last dot (none for a name without one, or whose only dot leads it).
std::string NumberedName(const std::string& name, int n);
// Renames from to to unless a name stands at to: 0, or the errno (EEXIST when to is taken).
int MoveWithoutReplacing(const std::string& from, const std::string& to);
// How many numbered names TakeFreeName tries beside a taken one before it gives up; as many serial
// numbers NewPartialFile tries.
constexpr int kMaxNumberedNames = 10000;
// The one search of a free name, for every writer of a file the operator sees: take(path) is called
// on wanted's numbered names (NumberedName) from the first'th on (0: wanted itself), until it gives
// anything but EEXIST. take makes the file, moves it into place or checks the name, in one step that
// never replaces what stands there (a link included), and gives 0 or the errno. 0 with *taken the path
// taken, or take's errno (EEXIST when every name is taken).
int TakeFreeName(const std::string& wanted, const std::function<int(const std::string& path)>& take,
                 std::string* taken, int first = 0);
// Renames from to wanted, or to the first numbered name beside it (NumberedName) that no file takes;
// a file at a name is never replaced (the check and the rename are one step where the file system can
// do it). 0 with *kept the path taken, or the errno (EEXIST when every name is taken).
int MoveToFreeName(const std::string& from, const std::string& wanted, std::string* kept);
// The first of wanted's numbered names from the first'th on at which nothing stands (a link included)
// now (*number: its number); empty when every one is taken. Only a guess for a file written later: the
// move into place (MoveToFreeName) or the making of the file (CreateNewFile) still never takes what
// stands there by then.
std::string FirstFreeName(const std::string& wanted, int first = 0, int* number = nullptr);
// Makes a new partial file (NewPartialPath) of finalPath: a hidden name that something already takes
// (a link or file planted at it) gives the next serial number. The fd with *partial its path, or -1
// with errno (the system's reason where no file can be made at all: EACCES, ENOENT, ENOSPC, ...).
int NewPartialFile(const std::string& finalPath, std::string* partial);

} // namespace ownfiles
