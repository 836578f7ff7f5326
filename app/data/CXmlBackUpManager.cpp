/*
 * Reads and writes backup.xml through XmlStoreFile. Load remembers the path and hands the parsed
 * root to a callback that refills the channel and disk lists from ChannelS and Maininfo and
 * overwrites the main values. Save checks the user's right, then builds a whole new document from
 * the values in memory. Channels and disks live in CursorLists: the Add methods append, and the
 * Exists and Remove methods search by id.
 */
#include "CXmlBackUpManager.h"

#include <tinyxml2.h>

#include "StoreErrors.h"
#include "UserRights.h"

namespace {

using tinyxml2::XMLElement;

int ReadInt(const XMLElement* e, const char* name)
{
    return LeadingInt(e->Attribute(name)); // absent: 0
}

// A missing ChannelS element is not an error. The loop stops at the first Channel without Name and
// returns kStoreNoAttribute, and the channels added before it stay in the store.
int ReadChannels(const XMLElement* root, CXmlBackUpManager* store)
{
    const XMLElement* list = root->FirstChildElement("ChannelS");
    if (!list)
        return kStoreOk;
    for (const XMLElement* c = list->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        const int devId = ReadInt(c, "DevID");
        const int channelNo = ReadInt(c, "ChannelNo");
        const int type = ReadInt(c, "channeltype");
        const char* name = c->Attribute("Name");
        if (!name)
            return kStoreNoAttribute;
        store->AddChannel(devId, channelNo, name, type);
    }
    return kStoreOk;
}

} // namespace

// A null name is stored as an empty string, so strName is never built from a null pointer.
CXmlBackupChannel::CXmlBackupChannel(int devId, int channelNo, const char* name, int channelType)
    : nChannelType(channelType), nDevID(devId), nChannelNo(channelNo), strName(name ? name : "")
{
}

int CXmlBackUpManager::Load(const char* path)
{
    // A null path keeps the path remembered before, and LoadRecords still gets the null and
    // answers it.
    if (path)
        m_path = QString::fromUtf8(path);
    // The expected root, and for each element the child names it may hold. It is built once and
    // handed to LoadRecords with the path.
    static const XmlShape shape{
        "BackupManager",
        {{"BackupManager", {"Maininfo", "ChannelS"}}, {"Maininfo", {"Disk"}}, {"ChannelS", {"Channel"}}}};
    return m_file.LoadRecords(path, shape, [this](const XMLElement* root) {
        // The lists are cleared only inside the callback, so a file that cannot be read, or that
        // lacks the root, leaves them as they were.
        m_channels.Clear();
        m_disks.Clear();
        // When Maininfo is present, each of the four numbers is overwritten, and an absent
        // attribute gives 0. The name changes only when Name is present.
        if (const XMLElement* main = root->FirstChildElement("Maininfo")) {
            nPacketTime = ReadInt(main, "PacketTime");
            bCover = ReadInt(main, "Cover") != 0;
            nReserveTime = ReadInt(main, "Reservetime");
            nLinkPacketTime = ReadInt(main, "Linkpackettime");
            if (const char* name = main->Attribute("Name"))
                strMainName = name;
            // Disks are appended in file order. A repeated Diskid is kept twice.
            for (const XMLElement* d = main->FirstChildElement("Disk"); d; d = d->NextSiblingElement("Disk"))
                AddDisk(ReadInt(d, "Diskid"));
        }
        return ReadChannels(root, this);
    });
}

int CXmlBackUpManager::Save()
{
    if (m_path.isEmpty())
        return kStoreNoPath;
    // The right is checked before any document is built, so a refused save never touches the file.
    if (!MayChangeStore(MenuRights::kRecordPlan, "save the record plan's channels"))
        return kStoreNoRight;
    tinyxml2::XMLDocument doc;
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("BackupManager");
    XMLElement* main = doc.NewElement("Maininfo");
    main->SetAttribute("Name", strMainName.c_str());
    main->SetAttribute("PacketTime", nPacketTime);
    main->SetAttribute("Cover", bCover ? 1 : 0);
    main->SetAttribute("Reservetime", nReserveTime);
    main->SetAttribute("Linkpackettime", nLinkPacketTime);
    // ForEach leaves the list cursors alone, so a GetFirstDisk/GetNextDisk walk in progress is not
    // moved. Disks go inside Maininfo.
    m_disks.ForEach([&](const CXmlBackupDisk& disk) {
        XMLElement* d = doc.NewElement("Disk");
        d->SetAttribute("Diskid", disk.nDiskId);
        main->InsertEndChild(d);
    });
    root->InsertEndChild(main);

    // With no channels, ChannelS is left out. Loading such a file gives an empty list again.
    if (!m_channels.Empty()) {
        XMLElement* list = doc.NewElement("ChannelS");
        m_channels.ForEach([&](const CXmlBackupChannel& channel) {
            XMLElement* c = doc.NewElement("Channel");
            c->SetAttribute("DevID", channel.nDevID);
            c->SetAttribute("ChannelNo", channel.nChannelNo);
            c->SetAttribute("Name", channel.strName.c_str());
            c->SetAttribute("channeltype", channel.nChannelType);
            list->InsertEndChild(c);
        });
        root->InsertEndChild(list);
    }
    doc.InsertEndChild(root);
    return m_file.Save(m_path, doc);
}

CXmlBackupChannel* CXmlBackUpManager::AddChannel(int devId, int channelNo, const char* name, int channelType)
{
    // No duplicate check is made here. Callers use ChannelExists for that.
    return m_channels.Append(std::make_unique<CXmlBackupChannel>(devId, channelNo, name, channelType));
}

bool CXmlBackUpManager::ChannelExists(int devId, int channelNo) const
{
    return m_channels.Find(
        [&](const CXmlBackupChannel& c) { return c.nDevID == devId && c.nChannelNo == channelNo; });
}

CXmlBackupDisk* CXmlBackUpManager::AddDisk(int diskId)
{
    return m_disks.Append(std::make_unique<CXmlBackupDisk>(diskId));
}

bool CXmlBackUpManager::DiskExists(int diskId) const
{
    return m_disks.Find([&](const CXmlBackupDisk& d) { return d.nDiskId == diskId; });
}

void CXmlBackUpManager::RemoveDisk(int diskId)
{
    // Only the first disk with that id is deleted. If a cursor stood on it, that walk ends.
    m_disks.RemoveFirst([&](const CXmlBackupDisk& d) { return d.nDiskId == diskId; });
}
