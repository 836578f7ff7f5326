#pragma once
// data.xml: the persistent store of the device tree. The document is kept in memory, changed element
// by element, and written back by a saver thread: at most about a second after a change that asks for
// an early write (a new device or channel), at most about 30 s after any other change.
//
// The file has no root element; up to four top-level elements in any order:
//   GlobalID (ID: the next id), OrgInfo (nested Org elements), DeviceInfo (Device elements),
//   VideoChannelInfo (Video elements).
// Ids, ports and organisation ids are written as unsigned 32-bit numbers (-1 is "4294967295") and
// read back as their low 32 bits.
//
// Threads: every operation may be called from any thread. One lock (m_mutex) guards the document,
// the cursors, the id counter, the path and the file's state: every change and the printing of every save
// hold it, so a save never sees a half-made change. The saver thread only checks the flags and saves. This
// store never calls out while holding its lock; the data manager may hold its own locks while calling in.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CMyThread.h"
#include "DeviceRecords.h"
#include "WorkerPacer.h"
#include "XmlStoreFile.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

class XMLDeviceInfo {
public:
    // One check per second: an early-write request reaches the file within about a second.
    static constexpr int kSaveCheckIntervalMs = 1000;
    // Ordinary changes are batched: one write per 30 checks at most.
    static constexpr int kChecksPerSave = 30;
    // Org elements nest at most this deep, so the file stays within the XML reader's depth limit.
    static constexpr int kMaxOrgNesting = 64;
    // The id counter at this value means no id is left: GlobalID is written as a signed number and
    // can hold no more, so this id itself is never handed out (a kept one is kept).
    static constexpr int kNoIdLeft = INT32_MAX;

    enum Result { kOk = 0, kNotFound = -1, kNoPath = -101, kFileError = -102, kMissingAttribute = -401 };

    XMLDeviceInfo();
    // Stops the saver, which writes pending changes.
    ~XMLDeviceInfo();
    XMLDeviceInfo(const XMLDeviceInfo&) = delete;
    XMLDeviceInfo& operator=(const XMLDeviceInfo&) = delete;

    // The first-run document (root group named by the key "DeviceGroud", no devices) written as
    // data.xml into the folder (default: the application context's data folder), replacing a
    // readable file. A file that exists but cannot be read or parsed (XmlStoreFile) is kept:
    // kFileError.
    static int CreateDefaultXml();
    static int CreateDefaultXml(const QString& folder);

    // Reads the file at path (XmlStoreFile, no root element) and remembers the path. kNoPath for an
    // empty path; kFileError when there is no file or it cannot be read or parsed, and the document
    // then stays as it was. A file that exists but cannot be read or parsed is never overwritten by
    // this store: Save refuses until a later Load of it succeeds.
    int Load(const QString& path);
    // Parses a document given in memory (the path and a refusal stay as they are); same results as
    // Load.
    int LoadText(const QByteArray& xml);
    // Writes the document to the path through a temporary file and a rename. kNoPath without path
    // or document, kFileError when the write fails or is refused (the document stays marked changed).
    int Save();
    // Asks for an early write (within about one check interval).
    void RequestSave();
    bool IsChanged() const { return m_changed.load(); }
    QString Path() const;
    // The last Load found the file damaged: it is kept, and saves refuse to write over it.
    bool IsFileKept() const;
    // The kept file was refused for its size (XmlStoreFile::FoundTooLarge), not for its content.
    bool IsFileTooLarge() const;

    // Saver thread. SetPacer before StartSaver; the default waits on a clock.
    void SetPacer(std::shared_ptr<IPacer> pacer);
    void StartSaver();
    // Stops the saver and waits for it, then writes pending changes. 0, or Save's error.
    int Stop();
    bool IsSaverRunning() const { return m_thread.isRunning(); }

    // GlobalID: the next id to hand out. ReadGlobalId takes it into the id counter (raised past every
    // id in the file, so no id is handed out twice, up to kNoIdLeft); -1 without GlobalID,
    // kMissingAttribute without ID.
    int ReadGlobalId(int* id);
    void SetGlobalId(int id);

    // Organisations. AddOrg gives a record with id 0 the next id and nests the new element in its
    // parent's element (directly in OrgInfo when the parent is missing); returns the id, -1 (nothing
    // added) when the parent is nested too deep or no id is left. ModifyOrg rewrites the attributes and, when
    // the parent id changed, moves the element into the new parent's element; false when the element is
    // missing or the move would put it inside itself or too deep.
    int AddOrg(ORG_INFO* org);
    bool ModifyOrg(const ORG_INFO& org);
    // Removes the organisation's children (and, with removeSelf, its own element) and the Device
    // elements of it and every descendant. 0.
    int DeleteOrg(int id, bool removeSelf);
    // Appends the child organisations (recursive: every descendant, each followed by its own). 0.
    int GetChildOrgs(int id, std::vector<ORG_INFO>* out, bool recursive);
    bool HasOrg(int id);
    // Walk over the Org elements directly inside OrgInfo. 0 while one was read, -1 at the end.
    int GetFirstOrg(ORG_INFO* out);
    int GetNextOrg(ORG_INFO* out);

    // Devices. AddDevice gives a record with id 0 the next id; returns the id (a kept id may be any
    // other number), or 0 with nothing added when no id is left.
    int AddDevice(DEVICE_INFO* device);
    // Rewrites the element and writes the file at once; false when there is no such element.
    bool ModifyDevice(int id, const DEVICE_INFO& device);
    int DeleteDevice(int id);
    int DeleteOrgDevices(int orgId);
    // Walk over the Device elements (own cursor). 0 while one was read, -1 at the end.
    int GetFirstDevice(DEVICE_INFO* out);
    int GetNextDevice(DEVICE_INFO* out);
    bool IsDeviceNameUsed(const char* name);
    bool IsAddressPortUsed(const char* address, int port);
    bool IsMacUsed(const char* mac);

    // Video channels. With place set and a neighbour given, the new element goes right after the
    // neighbour's element, or first when the neighbour has device id -1 or is not found; otherwise
    // last. 0.
    int AddVideo(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL* neighbour, bool place);
    int DeleteVideo(int devId, int orgId, int channel);
    bool HasVideo(int devId, int orgId, int channel);
    // Walk over the Video elements (own cursor). 0 while one was read, -1 at the end.
    int GetFirstVideo(VIDEO_CHANNEL* out);
    int GetNextVideo(VIDEO_CHANNEL* out);

    // Empties the document.
    void Clear();

    // Element readers and writers: a reader returns 0, or kMissingAttribute when a required
    // attribute is missing (the record is then partly filled).
    static int ReadDevice(const tinyxml2::XMLElement* e, DEVICE_INFO* out);
    static void WriteDevice(tinyxml2::XMLElement* e, const DEVICE_INFO& device);
    static int ReadOrg(const tinyxml2::XMLElement* e, ORG_INFO* out);
    static void WriteOrg(tinyxml2::XMLElement* e, const ORG_INFO& org);
    static int ReadVideo(const tinyxml2::XMLElement* e, VIDEO_CHANNEL* out);
    static void WriteVideo(tinyxml2::XMLElement* e, const VIDEO_CHANNEL& video);

private:
    static int SaverMain(void* arg);
    // One check of the saver: 0 when it wrote the file and wants to check again at once.
    int CheckOnce();

    // All below: m_mutex held.
    // Replaces the document by a loaded one: the cursors start again, nothing is pending.
    void TakeDocumentLocked(std::unique_ptr<tinyxml2::XMLDocument> doc);
    void EnsureDocument();
    tinyxml2::XMLElement* TopLevel(const char* name) const;
    tinyxml2::XMLElement* TopLevelOrAppend(const char* name);
    void SetGlobalIdLocked(int id);
    // Gives a record with id 0 the next id; false when no id is left. A kept id raises the counter.
    bool TakeId(int* id);
    tinyxml2::XMLElement* FindOrgElement(int id) const;
    tinyxml2::XMLElement* FindDeviceElement(int id) const;
    tinyxml2::XMLElement* FindVideoElement(const VIDEO_CHANNEL& video) const;
    void GetChildOrgsLocked(int id, std::vector<ORG_INFO>* out, bool recursive) const;
    int DeleteOrgDevicesLocked(int orgId);
    // Unlinks and frees an element, first moving any cursor off it.
    void RemoveElement(tinyxml2::XMLElement* e);

    mutable std::mutex m_mutex;
    QString m_path;
    int m_idCounter = 1;
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    tinyxml2::XMLElement* m_deviceCursor = nullptr;
    tinyxml2::XMLElement* m_videoCursor = nullptr;
    tinyxml2::XMLElement* m_orgCursor = nullptr;
    XmlStoreFile m_file; // refuses a save over a file that exists but could not be read
    bool m_refusalLogged = false;
    uint64_t m_printSeq = 0;

    // Orders the file writes of concurrent saves: a document printed earlier never replaces one
    // printed later.
    std::mutex m_fileMutex;
    uint64_t m_writtenSeq = 0;

    std::atomic<bool> m_changed{false};
    std::atomic<bool> m_saveNow{false};
    std::atomic<bool> m_stop{false};
    int m_saveChecks = 0; // saver thread only

    std::shared_ptr<IPacer> m_pacer;
    CMyThread m_thread;
};
