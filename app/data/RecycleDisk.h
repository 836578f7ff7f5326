#pragma once
// What the recording index's recycler asks of the disks: free space, which volume a path lies on, and
// removing a file. The program uses LocalRecycleDisk; tests fake a small drive.
//
// Threads: called on the recycler thread; implementations keep no state that another thread changes.
#include <QString>
#include <cstdint>

class IRecycleDisk {
public:
    virtual ~IRecycleDisk() = default;
    // Free MiB of the volume that holds the path (its nearest existing folder); false when unknown.
    virtual bool FreeMiB(const QString& path, uint64_t* freeMiB) = 0;
    // An id of that volume; false when unknown. On Linux a "drive" is a volume: there are no letters.
    virtual bool VolumeId(const QString& path, uint64_t* id) = 0;
    // Removes the file: true when it is gone.
    virtual bool Remove(const QString& path) = 0;
};

class LocalRecycleDisk : public IRecycleDisk {
public:
    bool FreeMiB(const QString& path, uint64_t* freeMiB) override;
    bool VolumeId(const QString& path, uint64_t* id) override;
    bool Remove(const QString& path) override;
};
