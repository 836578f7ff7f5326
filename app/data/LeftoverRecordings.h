#pragma once
// What a client killed while it recorded, downloaded or saved a picture leaves in its folders, put
// right at the next start. The program writes such files under names no operator gives a file
// (OwnFiles.h), and only those names are looked at, and only where they hold a regular file of this
// OS user (judged on the opened file; a link is never followed): everything else, the operator's files
// and the program's former name forms among them, is left alone. Every step after that judgement works
// on the descriptor judged (it is read, cut and copied through it, and its final name is made from it:
// ownfiles::PlaceOwnFile), so a name another user of a shared folder swaps meanwhile is never read,
// cut, written or renamed into place. Whatever is recovered or removed is named in the log.
//   - a local recording is written to ".<name>.zorvik-part-<pid>-<n>" (beside it the reserve
//     ".<name>.zorvik-reserve-<pid>-<n>") and noted in StoryageInfo.db's OpenRecord table under its
//     final name while it runs. A leftover of a dead process becomes "<name>" again (or the first free
//     "<base>_<k>.<ext>" when that name is taken: nothing is replaced): an MP4 (fragmented) cut after
//     its last complete fragment, an AVI written again whole from its complete frames (AviRewrite: a
//     kill leaves it without index and header counts) into a new hidden file (the next free hidden
//     name), which takes the final name once it is complete on the disk, the leftover removed only
//     then (a rewrite that the disk does not take leaves the leftover as it is), a raw stream as it
//     stands; it is indexed with the span it holds (an MP4's or a rewritten AVI's video length, else
//     its last write). A leftover that holds nothing readable (an MP4 without a complete fragment, an
//     AVI without a readable frame, an empty file) is removed;
//   - a download's files (the device's stream, and what it is converted into) are written to
//     ".<name>.zorvik-src-<pid>-<n>" (earlier downloads: ".<name>.zorvik-part-<pid>" and
//     ".<name>.zorvik-src-<pid>"): those of a dead process are removed, so nothing partial passes for a
//     complete file. The download list is not saved and starts nothing again: the device keeps
//     the recording, and the operator downloads it again from a new search;
//   - the partial file of any other kind (a picture, a sound file) and every stale reserve are removed;
//   - a noted recording whose process died after it was complete but before it was indexed is indexed
//     when its name holds the file the recording made (OpenNotedFile); another file at the name, or any
//     file where the note does not tell its file's identity (an older program's note), is left alone
//     and not indexed, and the note goes.
// Files of a live process are never touched (a process id that was reused counts as live).
//
// Reentrant; runs on the caller's thread (a worker: the folders may be large) with db's connection
// for that thread.
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

#include "CRecordIndexDb.h"
#include "OwnFiles.h"

class IProcessProbe;

struct LeftoverCounts {
    int recovered = 0; // recordings made readable and indexed (or kept, where no note names their device)
    int removed = 0;   // leftovers without anything readable, partial downloads and pictures
    int reserves = 0;  // stale reserves removed
};

// The video length in ms that a finished local recording holds: a fragmented MP4's complete
// fragments, a whole AVI's header; -1 when its container does not tell (a raw stream, a file that
// cannot be read). A recording cut by a full disk is indexed with it, not with the time it stopped.
int64_t RecordingVideoMs(const QString& path);

// folders: every folder the program writes hidden names in (the manual-recording, download and
// picture folders, the maps folder, the crash report's folder; the folders of noted recordings are
// searched too). stop ends the work after the file in hand.
LeftoverCounts RecoverLeftovers(CRecordIndexDb& db, const QStringList& folders, const IProcessProbe& probe,
                                const std::atomic<bool>& stop);

// The one judgement of a noted file, for this recovery and the backup helper's writer's: the file the
// note identifies, opened at the note's path only while the path holds it (ownfiles::OpenKnownFile:
// the note's disk, inode and birth, a regular file of this OS user, no link followed). A note without
// the identity (an older program's) never opens its name. The fd (st filled in), or -1 with errno as
// OpenKnownFile's (ENODATA, ENOENT, ESTALE, or why the file cannot be opened).
int OpenNotedFile(const CRecordIndexDb::OpenRow& row, struct stat* st,
                  ownfiles::OpenFor how = ownfiles::OpenFor::Reading);
// What a failed OpenNotedFile (its errno) found at the note's name, in words for the log ("is gone",
// "holds another file than the one noted", ...).
QString NotedFileMissing(int error);

// Tests only: called with the path of every leftover the recovery has judged its own, between the
// judgement and the act, by a recovery on the thread that set it (ownfiles::SetJudgedHookForTests of
// the copy of OwnFiles the recovery runs with, which the program's other writers there call too); an
// empty function removes it.
void SetRecoveryJudgedHookForTests(std::function<void(const QString& path)> hook);
