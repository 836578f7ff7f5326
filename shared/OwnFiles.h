#pragma once
// The files the program writes in the folders the operator chooses (recordings, downloads, pictures,
// sound files) and beside its stores, named and made in one place, so that what writes them and what
// later puts right what a killed process left agree, and nothing of the operator's is taken for the
// program's:
//   - a file being written carries a name no operator gives a file: a dot, the final name, a mark and
//     the writer's process id and a serial number of that process, so that two writers of one final
//     name never meet (".<final>.zorvik-part-<pid>-<n>" a recording, picture or sound file; a download's
//     files, the device's stream and what it is converted into, ".<final>.zorvik-src-<pid>-<n>"; a
//     recording's reserve ".<final>.zorvik-reserve-<pid>-<n>"; the forms without a serial number that
//     earlier downloads used, ".<final>.zorvik-part-<pid>" and ".<final>.zorvik-src-<pid>"); a
//     save of a store writes ".<name>.zorvik-save-" and six letters or digits beside it, and an edit of
//     a settings file works in a folder ".zorvik-ini-edit-<pid>-" and six letters or digits. One parser
//     (ParseOwnName) tells these names for every cleaner of leftovers, and only such names are ever
//     recovered or removed;
//   - a leftover is judged once, on the opened file (OpenOwnEntry: a regular file, or a folder, of
//     this OS user; no link is followed), and every step after that works on that descriptor: it is
//     read and cut through it, given its final name from it (PlaceOwnFile), and its name is removed
//     only while the name still holds it (RemoveOwnEntry);
//   - every such file is made new (O_CREAT | O_EXCL | O_NOFOLLOW: an existing name, a link among them,
//     is never opened nor written through), readable and writable by its owner only (kCameraFileMode):
//     the pictures and recordings are a camera's;
//   - a finished file takes its final name, or the first free numbered name beside it ("<base>_1<ext>",
//     "<base>_2<ext>", ...), in one step that never replaces a file (MoveToFreeName, PlaceOwnFile).
// Plain C++ (no Qt): the decoder and device stand-ins use it as the program does. Paths are UTF-8
// bytes as on the disk. Every function is reentrant and runs on the caller's thread (the test hook
// below is each thread's own).
#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace ownfiles {

// The mode of every file made from camera data (recordings, downloads, pictures, sound, exports of
// recordings): the owner's alone.
constexpr mode_t kCameraFileMode = S_IRUSR | S_IWUSR;

// The mark of each kind of name, as it stands between the final name and the process id. A download's
// files carry kSourceMark: never taken for a recording that a later start would put in place.
constexpr char kPartialMark[] = ".zorvik-part-";
constexpr char kSourceMark[] = ".zorvik-src-";
constexpr char kReserveMark[] = ".zorvik-reserve-";
// A save's temporary file: ".<name>" kSaveMark and kSaveLetters letters or digits.
constexpr char kSaveMark[] = ".zorvik-save-";
constexpr int kSaveLetters = 6;
// A settings edit's folder: kEditFolderMark "<pid>-" and kSaveLetters letters or digits.
constexpr char kEditFolderMark[] = ".zorvik-ini-edit-";

// A file being written that will become finalPath: a fresh serial number of this process each call
// (two writers of one final name never share it).
std::string NewPartialPath(const std::string& finalPath);
// A file of a download that will become finalPath (the device's stream, or what it is converted into):
// a fresh serial number of this process each call, as NewPartialPath.
std::string NewDownloadPath(const std::string& finalPath);
// The reserve beside the partial file partialPath (a NewPartialPath): the same final name, process id
// and serial number under the reserve's mark. A path of another form gets a reserve of its own name.
std::string ReservePathFor(const std::string& partialPath);

// What a name (no folder) of the forms above tells: the one parser of the program's hidden names.
struct OwnName {
    enum class Kind { Partial, Source, Reserve, Save, EditFolder };
    Kind kind = Kind::Partial;
    std::string finalName; // the name the file was to take (a save: the name it replaces; an edit
                           // folder: empty)
    int64_t pid = 0;       // the process that wrote it (0 for a save, whose name does not tell)
    bool numbered = false; // carries a serial number (every name made now; not an earlier download's)
};
// False for a name of any other form (the operator's "notes.part-99999" among them).
bool ParseOwnName(const std::string& name, OwnName* out);
// Whether text is kSaveLetters letters or digits (the tail of a save's or an edit folder's name).
bool IsRandomLetters(const std::string& text);

// Makes path new for writing and reading (O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kCameraFileMode less the
// umask): the fd, or -1 with errno (EEXIST when anything, a link too, stands at the name).
int CreateNewFile(const std::string& path);

// Opens the file at path for appending, made when nothing stands there (mode less the umask), when it is
// a regular file of this OS user, judged on the opened file: a link at the name is never followed, a
// fifo never waited on. The fd, or -1 with errno (ELOOP for a link, EPERM for a file that is not this
// user's regular file, the system's for the rest). For logs that go on in a file of an earlier run.
int OpenOwnFileToAppend(const std::string& path, mode_t mode);

// What a leftover is opened for once it is judged.
enum class OpenFor {
    Reading,
    Writing, // read and cut
    Folder,  // a folder of this user, read
};
// The one judgement of a leftover: opens name in the open folder `folder` (AT_FDCWD: a path) without
// following a link and without waiting on a fifo, and keeps it only when it is a regular file (a folder
// for OpenFor::Folder) of this OS user, judged on the opened file: the fd (st filled in), or -1 (errno
// ELOOP for a link, EPERM for anything else, or why it cannot be opened). Every step after it works on
// the fd.
int OpenOwnEntry(int folder, const std::string& name, struct stat* st, OpenFor how = OpenFor::Reading);
// OpenOwnEntry(AT_FDCWD, path, st, how).
int OpenOwnFile(const std::string& path, struct stat* st, OpenFor how = OpenFor::Reading);
// What identifies a file whatever name it has: its disk and inode (st_dev, st_ino) and its birth time
// (statx), which a file made later under a freed and reused inode does not share. inode 0: not known;
// bornNs 0: the file system does not tell (the disk and inode alone then).
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t bornNs = 0; // ns since 1970
    bool Known() const { return inode != 0; }
};
// The identity of the file open as fd (judged as st).
FileId IdOf(int fd, const struct stat& st);
// The one judgement of a file known by its identity (a file the program made and noted, or judged
// before): opens path (OpenOwnFile) only while it holds that very file, a regular file of this OS user
// with that disk and inode (and birth time, where both tell one). The fd (st filled in), or -1 with
// errno: ENODATA when the identity is not known (the name is not looked at), ENOENT when nothing stands
// at the name, ESTALE when anything else stands there (another file, one made under the noted file's
// inode since, a link, a file of another user: looked at without being opened where the look tells),
// or why the file cannot be opened.
int OpenKnownFile(const std::string& path, const FileId& id, struct stat* st, OpenFor how = OpenFor::Reading);
// Removes name in folder (AT_FDCWD: a path; a folder when st is one, once it is empty) when it still
// holds the very file judged as st: false with errno when it holds another (ESTALE) or cannot be
// removed. Between the look and the removal another user who may write the folder could put a name
// there; such a name is removed, never followed, and nothing is written to what it names.
bool RemoveOwnEntry(int folder, const std::string& name, const struct stat& st);
// RemoveOwnEntry(AT_FDCWD, path, st).
bool RemoveOwnFile(const std::string& path, const struct stat& st);
// Where PlaceOwnFile may put a file: its wanted name or, when that is taken, the first free numbered
// name beside it (FirstFreeName); or the wanted name only (EEXIST when it is taken).
enum class PlaceAt { FreeName, WantedOnly };
// Gives the file open as fd (judged as st: OpenOwnEntry, or made by CreateNewFile) the name wanted, or
// the first free numbered name beside it (FirstFreeName), never replacing a file, then removes its
// hidden name `from` while that still holds it. The new name is made from the descriptor (a link to
// the opened file), so it holds the judged file whatever stands at `from` by then. Where `from` cannot
// be removed and the file has another name still (`from` moved elsewhere or put back by another user
// of the folder), the new name goes again: the file never stands under two names, and the error is
// returned (the file stays where it stands; a hidden name of an ended process is put in place by the
// next start). Where the system cannot link an opened file (no /proc, a file system without hard
// links) `from` is renamed after a look that it holds the file, and the name taken is looked at again
// after: a link put at `from` in between takes the name for that moment (nothing is written through
// it) and is moved back. 0 with *kept the path taken (the only path the caller then uses), or the
// errno with *kept empty (EEXIST when every name is taken, ESTALE when `from` no longer holds the file
// and it cannot be linked, or when the file has a name besides the one made).
int PlaceOwnFile(int fd, const struct stat& st, const std::string& from, const std::string& wanted,
                 std::string* kept, PlaceAt at = PlaceAt::FreeName);
// Tests only: called on the calling thread (each thread has its own; other threads never call it)
// with the path (or the name, for a folder given) of every leftover OpenOwnEntry has judged its own,
// before it returns, and by PlaceOwnFile with `from` before the new name is made and again before
// `from` is removed, so a test may swap what stands at the name between the judgement and the act.
// An empty function removes it.
void SetJudgedHookForTests(std::function<void(const std::string& name)> hook);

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
// Makes a new hidden file of finalPath (NewPartialPath, or NewDownloadPath for a download's files): a
// hidden name that something already takes (a link or file planted at it) gives the next serial number.
// The fd (CreateNewFile) with *made its path, or -1 with errno (the system's reason where no file can be
// made at all: EACCES, ENOENT, ENOSPC, ...; EEXIST when every serial number tried is taken).
enum class HiddenKind { Partial, Download };
int NewHiddenFile(const std::string& finalPath, HiddenKind kind, std::string* made);
// NewHiddenFile(finalPath, HiddenKind::Partial, partial).
int NewPartialFile(const std::string& finalPath, std::string* partial);

} // namespace ownfiles
