#pragma once
#include <QString>

#include "TextKey.h"
#include "WritePath.h"

// The folder of the program file: every installed folder (Organization, Language, the skins) is
// found relative to it, never relative to the current directory. Works before the application
// object exists (through /proc/self/exe). Any thread.
QString ProgramDir();

// Points ProgramDir() at another folder (tests build a scratch installation tree); an empty text
// restores the real folder. Call before any singleton computes its folders.
void OverrideProgramDir(const QString& dir);

// A path of Config.ini (a storage folder, an alarm sound) as the program uses it: an absolute path
// stands as it is, so installations that store absolute paths keep them; a relative one is taken from
// the program's folder ("../Organization/Picture" is the data folder's Picture folder, and
// "../sound/en/motion detect.wav" a sound of the tree, wherever the tree was copied); an empty text
// stays empty. Any thread.
QString ResolveProgramPath(const QString& stored);

// The text a path is written back as: the text stored before when it names the same path (a relative
// path that the operator left as it was stays relative), otherwise the path itself.
QString StoredProgramPath(const QString& path, const QString& storedBefore);

// The tree's folder of alarm sounds for a language, relative to the program folder as Config.ini
// stores it: "../sound/zh_cn/" for "Chinese", "../sound/en/" for "English", "../sound/else/" for any
// other (or none).
QString LanguageSoundFolder(const QString& language);

// A stored alarm sound (relative or absolute) when the language changes from one to another: a sound
// of the old language's folder of the tree becomes the file of the same name in the new language's
// folder, as Config.ini stores it (relative), when the tree has that file. Empty when the sound stays
// as it is (another folder, the operator's own file, no such file in the new folder). Any thread.
QString SoundForLanguage(const QString& stored, const QString& fromLanguage, const QString& toLanguage);

// An alarm sound as Config.ini stores it: a file inside the tree's sound folder relative to the
// program folder ("../sound/en/motion detect.wav"), wherever the tree lies; any other path as it is.
QString TreeSoundText(const QString& path);
// Whether a stored text names a file of the tree's sound folder in that relative form ("../sound/"
// and names that never go up a folder), so that it stays inside the tree wherever the tree lies.
bool IsTreeSoundText(const QString& text);

// The data folder of the installation ("<program folder>/../Organization"), absolute and clean.
QString DataFolder();

// WriteTargetPath, where a write of a path lands: WritePath.h.

// Whether a write of path would land in the data folder, where the program keeps its own stores
// (data.xml, Config.ini, userinfo.xml ...), and replace or add to them. The target is the one
// WriteTargetPath finds; it, or the nearest folder of it that exists, or any folder above that, is
// the data folder when it is the same folder on the same device (a bind mount of the data folder
// counts, whatever its path). A final link whose links never end is judged in too: where a write
// would land cannot be told. A hard link elsewhere to a store is not in: the write replaces the link
// by a new file and leaves the store. Any thread.
bool IsInDataFolder(const QString& path);

// Whether renaming or deleting path would take a folder from the installed program: path (its own
// name; a link is not followed, as a rename takes the link) is one of the program's own folders
// (ProgramFolderOf: the data folder, bin/, Language/, sound/, the skins, User/), lies inside one, or
// holds one (the program's tree, the folder above the program folder, and any folder above it). A
// folder the operator made elsewhere in the tree is none of these. Folders are told apart by device and
// inode, as IsInDataFolder does. Any thread.
bool IsProgramTreeItem(const QString& path);

// The program's own folder a write of path would land in, judged as IsInDataFolder judges the data
// folder (what the system opens; folders told apart by device and inode): the data folder, the program
// folder (bin/), or the tree's Language/, sound/, ResourcesBlank/, ResourcesWhite/ or User/, as the
// program names it (a clean absolute path); empty when none. A folder the operator made elsewhere in
// the tree, and the tree's folder itself, are not the program's. Any thread.
QString ProgramFolderOf(const QString& path);

// The check by name of every write the user aims at a path (the device list export, the log export, the
// configuration backup), run by the writer of WriteFailure::Export (SafeFile.h) before it judges the
// folder it opens (IsInProgramFolder); the pages call no check of their own. Whether the write must
// not happen, because it would land in one of the program's own folders (ProgramFolderOf) and replace
// or add to its files, or because the file it would replace is no regular file (a device, a pipe, a
// socket, a folder, a chain of links without end), which the writer would replace by a regular file.
// *reason, when given, gets the refusal in the language in use. Any thread.
bool IsProtectedTarget(const QString& path, QString* reason = nullptr);

// Whether the open folder folderFd (a descriptor of a folder, O_RDONLY or O_PATH) is one of the
// program's own folders (ProgramFolderOf) or lies in one, told by device and inode of the folder and of
// each folder above it as the system finds them from the descriptor, so that no link or rename of a
// name on its path since it was opened changes the answer. *reason, when given, gets the refusal in the
// language in use. A folder that cannot be judged (a folder above it cannot be opened or read, no
// descriptor is left, the chain of folders never ends) counts as the program's: true, and the refusal
// names the system's reason (kUnjudgedFolderTargetKey). Any thread.
bool IsInProgramFolder(int folderFd, QString* reason = nullptr);

// The keys of the texts that refuse such targets (translate them with Translate()): the data folder;
// another of the program's folders (%1 the folder); a folder that cannot be judged (%1 the system's
// reason); a target that is no regular file (%1 the target).
constexpr const char* kDataFolderTargetKey =
    TEXT_KEY("Main.The data folder keeps the program's own files: choose a place outside it.");
constexpr const char* kProgramFolderTargetKey =
    TEXT_KEY("Main.The folder %1 keeps the program's own files: choose a place outside it.");
constexpr const char* kUnjudgedFolderTargetKey =
    TEXT_KEY("Main.Where the chosen folder lies cannot be checked (%1), so nothing is written there: "
             "choose another place.");
constexpr const char* kNotAFileTargetKey =
    TEXT_KEY("Main.%1 is not an ordinary file (it is a device, a pipe or a folder) and is not replaced: "
             "choose another name.");
