#pragma once
// The one write under every file the program and its video-window library put on disk (the program
// reaches it through SafeFile.h): the new content goes to a temporary file beside the target, which is
// flushed and renamed over it, so a failed write leaves the old file whole. The target is where the
// name leads (WriteTargetPath): a final link is followed to the file it names. The temporary file is
// made new in the target's folder (never through a link) under a name no operator gives a file: a dot,
// the target's name, ".zorvik-save-" and six letters or digits (OwnFiles.h). A save first removes such
// files that killed saves of the same file left beside it (plain files of this user, told by the
// program's one parser of its hidden names and judged as every leftover is), unless another save of that
// file runs in this process at the time; other files, the operator's copies among them
// ("Config.ini.backup"), are never touched. Every file written so is readable and writable by its owner
// only (0600). Failure is false and, when asked, an error text that names the file and the system's
// reason ("<path>: No space left on device"). Plain functions; any thread.
#include <QByteArray>
#include <QString>
#include <functional>

// Asked with the target's folder, opened once (a descriptor), and the target's name in it before
// anything is made there; true refuses the write with *refusal as its error text.
using FolderCheck = std::function<bool(int folder, const QByteArray& name, QString* refusal)>;

// Writes data to path through a temporary file and a rename, refused where check says so.
bool SafeReplaceFile(const QString& path, const QByteArray& data, QString* error = nullptr,
                     const FolderCheck& check = {});

// Tests only: asked before every file write of SafeReplaceFile (SafeFile.h's writes included) with the
// target's path; a non-zero answer fails that write with the answer as the system's error number
// (ENOSPC: a full disk) and nothing of it is written. An empty function removes the hook.
void SetWriteFaultForTests(std::function<int(const QString& path)> fault);
