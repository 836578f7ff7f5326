// data.xml comes from disk and may be damaged or edited by hand: the data manager loads any bytes
// into its tables within bounds, walks and changes them, and whatever it writes back reads again.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CDataManager.h"
#include "FuzzRequire.h"
#include "ProgramDir.h"

namespace {

// A scratch installation: <tmp>/bin is the program folder, <tmp>/Organization the data folder.
const QString& ScratchDataFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        QDir(root.path()).mkpath(QStringLiteral("Organization"));
        OverrideProgramDir(root.path() + QStringLiteral("/bin"));
        return root.path() + QStringLiteral("/Organization");
    }();
    return folder;
}

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = ScratchDataFolder() + QStringLiteral("/data.xml");
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    CDataManager* m = CDataManager::GetInstance();
    m->LoadOrgs();
    m->LoadDevices();
    m->LoadVideoChannels();

    std::vector<int> orgs;
    ORG_INFO org;
    for (int r = m->GetFirstOrg(&org); r == 0; r = m->GetNextOrg(org.nOrgID, &org))
        orgs.push_back(org.nOrgID);
    for (int id : orgs) {
        std::vector<ORG_DEVICE_ITEM> items;
        m->GetOrgDeviceTree(id, &items);
    }
    std::vector<int> devices;
    for (DEVICE_INFO* d = m->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        devices.push_back(id);
        m->GetChannelDisplayName(id, 0);
        d->Release();
        d = m->GetNextDevice(id);
    }

    // Change the tree: move every group under its neighbour, add one, place a channel, delete one.
    for (size_t i = 0; i + 1 < orgs.size(); ++i) {
        if (m->GetOrg(orgs[i], &org) == 0) {
            org.nParentID = orgs[i + 1];
            m->ModifyOrg(org);
        }
    }
    ORG_INFO added;
    added.nParentID = orgs.empty() ? 0 : orgs.back();
    const int addedId = m->AddOrg(&added);
    // A new id is never one the tables hold already (groups and devices share the counter).
    Require(addedId < 0 || (!Contains(orgs, addedId) && !Contains(devices, addedId)));
    DEVICE_INFO dev;
    std::snprintf(dev.szDevIP, sizeof dev.szDevIP, "fuzz");
    dev.nOrgID = addedId;
    const int devId = m->AddDevice(dev);
    Require(devId <= 0 || (!Contains(orgs, devId) && !Contains(devices, devId) && devId != addedId));
    m->InsertVideoChannel(VIDEO_CHANNEL{devId, addedId, 0}, VIDEO_CHANNEL{devId, addedId, 1});
    if (orgs.size() > 1)
        m->DeleteOrg(orgs[size % orgs.size()], true);

    // What the store writes must read again.
    XMLDeviceInfo& store = m->GetDeviceStore();
    if (store.Save() == XMLDeviceInfo::kOk) {
        XMLDeviceInfo back;
        Require(back.Load(path) == XMLDeviceInfo::kOk);
    }
    CDataManager::DestroyInstance();
    return 0;
}
