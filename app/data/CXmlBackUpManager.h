#pragma once
// backup.xml: the main settings of the outside backup process (a name and four numbers, carried
// through unchanged), its disk ids, and the channels the record plan covers.
//
// GUI thread only; no lock. The data manager owns one store; the record-plan page rebuilds the
// channel list and saves.
#include <string>

#include "CursorList.h"
#include "XmlStoreFile.h"

class CXmlBackupChannel {
public:
    CXmlBackupChannel(int devId, int channelNo, const char* name, int channelType);
    virtual ~CXmlBackupChannel() = default;

    int nChannelType;    // channeltype: 2 a channel ("Channel%d"), 3 a port ("Port%d")
    int nDevID;          // DevID
    int nChannelNo;      // ChannelNo
    std::string strName; // Name: UTF-8 bytes as given, of any length
};

class CXmlBackupDisk {
public:
    explicit CXmlBackupDisk(int diskId) : nDiskId(diskId) {}
    virtual ~CXmlBackupDisk() = default;

    int nDiskId; // Diskid
};

class CXmlBackUpManager {
public:
    CXmlBackUpManager() = default;
    CXmlBackUpManager(const CXmlBackUpManager&) = delete;
    CXmlBackUpManager& operator=(const CXmlBackUpManager&) = delete;

    // -101 for a null path; else remembers the path. -102 when the file cannot be read or parsed,
    // -201 without BackupManager (channels and disks stay as they were: XmlStoreFile); else drops
    // channels and disks and reads the file: -202 at a Channel without Name (what was read before
    // stays), else 0. The main values change only as far as Maininfo says.
    int Load(const char* path);
    // -101 without a remembered path; -102 when the file cannot be written, or when the last load
    // found it damaged (it is not replaced by what little was read); -103 (the file untouched, a log
    // line) when the logged-in user lacks the Record Plan page's right (UserRights::MayChange); else 0.
    int Save();

    CXmlBackupChannel* AddChannel(int devId, int channelNo, const char* name, int channelType);
    bool ChannelExists(int devId, int channelNo) const;
    CXmlBackupChannel* GetFirstChannel() { return m_channels.First(); }
    CXmlBackupChannel* GetNextChannel() { return m_channels.Next(); }
    void ClearChannels() { m_channels.Clear(); }

    CXmlBackupDisk* AddDisk(int diskId);
    bool DiskExists(int diskId) const;
    void RemoveDisk(int diskId);
    CXmlBackupDisk* GetFirstDisk() { return m_disks.First(); }
    CXmlBackupDisk* GetNextDisk() { return m_disks.Next(); }
    void ClearDisks() { m_disks.Clear(); }

    const QString& GetPath() const { return m_path; }
    // The file could not be read at its last load and is kept: saves are refused (XmlStoreFile).
    bool IsFileKept() const { return m_file.IsKept(); }

    // Main settings (Maininfo); the program only keeps, defaults and writes them.
    int nPacketTime = 15;
    bool bCover = false;
    int nLinkPacketTime = 1;
    int nReserveTime = 5;
    std::string strMainName;

private:
    CursorList<CXmlBackupChannel> m_channels;
    QString m_path; // remembered by Load
    CursorList<CXmlBackupDisk> m_disks;
    XmlStoreFile m_file;
};
