// The singleton and the device table.
#include "CDataManager.h"

#include <QDir>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "FieldText.h"
#include "ProgramDir.h"

// Created on the first GetInstance and deleted by DestroyInstance; HasInstance tests it without
// creating one.
CDataManager* CDataManager::s_instance = nullptr;

CDataManager* CDataManager::GetInstance()
{
    if (!s_instance)
        s_instance = new CDataManager();
    return s_instance;
}

bool CDataManager::HasInstance()
{
    return s_instance != nullptr;
}

void CDataManager::DestroyInstance()
{
    // Reset to null after the delete, so HasInstance turns false and a later GetInstance builds a
    // fresh manager.
    delete s_instance;
    s_instance = nullptr;
}

CDataManager::CDataManager()
{
    // ProgramDir works before the application object exists (the SDK registry creates the manager
    // during static set-up), so the data folder never depends on the working directory.
    QDir data(ProgramDir());
    // QDir::cd fails when the Organization folder beside the program folder does not exist; the
    // data path then stays empty and StorePath yields no path at all.
    strDataPath = data.cd(QStringLiteral("../Organization")) ? data.absolutePath() : QString();
}

CDataManager::~CDataManager()
{
    // The store and log are stopped and closed before the device table is emptied. Only after that
    // is each record's table reference dropped, under the device lock.
    m_store.Stop();
    m_logStore.StopPurger();
    m_logStore.Close();
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    for (auto& entry : m_devices)
        entry.second->Release();
    m_devices.clear();
}

// The file name is appended as given, with no separator added between the folder and the name.
QString CDataManager::StorePath(const char* fileName) const
{
    // Without a data folder there is no path: nothing is looked up or written at the file system's
    // root.
    return strDataPath.isEmpty() ? QString() : strDataPath + QLatin1String(fileName);
}

// ---- Lookups ----------------------------------------------------------------------------------------

DEVICE_INFO* CDataManager::FindDeviceLocked(int id) const
{
    // The caller must hold m_deviceMutex. The record is returned without an added reference, so
    // the pointer is only good while the lock is held.
    const auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : it->second;
}

// The map is ordered by id, so the match with the lowest id wins; null records are skipped. The
// caller must hold m_deviceMutex.
template <typename Pred> DEVICE_INFO* CDataManager::FirstDeviceWhere(Pred pred) const
{
    for (const auto& entry : m_devices)
        if (entry.second && pred(*entry.second))
            return entry.second;
    return nullptr;
}

namespace {
// Gives the caller its own reference, which the caller must release; null passes through
// unchanged.
DEVICE_INFO* Referenced(DEVICE_INFO* device)
{
    if (device)
        device->AddRef();
    return device;
}

std::string AddressAndPort(const DEVICE_INFO& d)
{
    return FieldString(d.szDevIP) + ':' + std::to_string(d.dwPort);
}

// A text field up to its first zero byte, without a copy.
template <size_t N> std::string_view FieldView(const char (&field)[N])
{
    // A field with no zero byte is viewed in full, all N bytes.
    return std::string_view(field, strnlen(field, N));
}

// The address and port of a record, for an index of the stored devices.
struct AddressPortKey {
    // Views a record's own field, so it is valid only while that record lives and the device lock
    // is held.
    std::string_view address;
    int port;
    bool operator==(const AddressPortKey& o) const { return port == o.port && address == o.address; }
    struct Hash {
        size_t operator()(const AddressPortKey& k) const
        {
            // Combines both hashes; the port's hash is scaled by 31 so that address and port do
            // not simply cancel out.
            return std::hash<std::string_view>()(k.address) ^ (std::hash<int>()(k.port) * 31u);
        }
    };
};
} // namespace

DEVICE_INFO* CDataManager::GetDevice(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return Referenced(FindDeviceLocked(id));
}

DEVICE_INFO* CDataManager::GetDeviceByAddress(const char* addressAndPort)
{
    if (!addressAndPort)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Matches the whole "address:port" text, so the same address on another port is not found.
    return Referenced(FirstDeviceWhere(
        [addressAndPort](const DEVICE_INFO& d) { return AddressAndPort(d) == addressAndPort; }));
}

int CDataManager::GetDeviceIdByAddress(const char* address)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const DEVICE_INFO* d =
        FirstDeviceWhere([address](const DEVICE_INFO& d) { return FieldEquals(d.szDevIP, address); });
    // Compares the address only, on any port; 0 when no device has it.
    return d ? d->nDevID : 0;
}

QString CDataManager::GetDeviceAddress(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const DEVICE_INFO* d = FindDeviceLocked(id);
    return d ? QString::fromStdString(FieldString(d->szDevIP)) : QString();
}

DEVICE_INFO* CDataManager::GetDeviceByLoginHandle(int handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return Referenced(FirstDeviceWhere([handle](const DEVICE_INFO& d) { return d.lLoginHandle == handle; }));
}

DEVICE_INFO* CDataManager::GetDeviceByAuxHandle(int handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return Referenced(FirstDeviceWhere([handle](const DEVICE_INFO& d) { return d.lAuxHandle == handle; }));
}

DEVICE_INFO* CDataManager::GetDeviceBySerial(const char* serial)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return Referenced(FirstDeviceWhere([serial](const DEVICE_INFO& d) {
        // Serial-connected devices keep their serial text in szMac.
        return d.Model == CONNECT_SERIAL && FieldEquals(d.szMac, serial);
    }));
}

DEVICE_INFO* CDataManager::GetDeviceByCloudId(const char* cloudId)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return Referenced(FirstDeviceWhere([cloudId](const DEVICE_INFO& d) {
        // Cloud-id devices keep their cloud id in szDevIP.
        return d.Model == CONNECT_CLOUD_ID && FieldEquals(d.szDevIP, cloudId);
    }));
}

DEVICE_INFO* CDataManager::GetFirstDevice()
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Starts a walk in id order; GetNextDevice continues it.
    return m_devices.empty() ? nullptr : Referenced(m_devices.begin()->second);
}

DEVICE_INFO* CDataManager::GetNextDevice(int previousId)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // upper_bound finds the next larger id even when previousId has been deleted meanwhile, so the
    // walk neither stops nor repeats.
    const auto it = m_devices.upper_bound(previousId);
    return it == m_devices.end() ? nullptr : Referenced(it->second);
}

// ---- Changes --------------------------------------------------------------------------------------

int CDataManager::AddDevice(DEVICE_INFO& device)
{
    // Reports the same result as AddDevices, and on success copies the new id back into the
    // caller's record.
    std::vector<DEVICE_INFO> one{device};
    const int result = AddDevices(one).front();
    device.nDevID = one.front().nDevID;
    return result;
}

std::vector<int> CDataManager::AddDevices(std::vector<DEVICE_INFO>& devices)
{
    // -1 stays for an unknown organisation or when the store has no id left; 0 marks a duplicate;
    // otherwise the new id.
    std::vector<int> results(devices.size(), -1);
    bool added = false;
    {
        // Held from the duplicate test to the insertion, so two adds of one device cannot both pass.
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        // The keys of the stored devices: address and port, and every non-empty MAC or serial text. The
        // keys view the records' own fields (held by the table, unchanged under the lock), so the
        // index allocates no text.
        std::unordered_set<AddressPortKey, AddressPortKey::Hash> addressPorts;
        std::unordered_set<std::string_view> macs;
        addressPorts.reserve(m_devices.size() + devices.size());
        macs.reserve(m_devices.size() + devices.size());
        const auto index = [&](const DEVICE_INFO& d) {
            addressPorts.insert(AddressPortKey{FieldView(d.szDevIP), d.dwPort});
            if (d.szMac[0] != 0)
                macs.insert(FieldView(d.szMac));
        };
        for (const auto& entry : m_devices)
            index(*entry.second);
        for (size_t i = 0; i < devices.size(); ++i) {
            DEVICE_INFO& device = devices[i];
            // A device is added only under an organisation already in m_orgs.
            if (m_orgs.find(device.nOrgID) == m_orgs.end())
                continue;
            const std::string_view mac = FieldView(device.szMac);
            bool duplicate;
            // A serial device clashes only on its MAC text. An empty MAC never clashes, because
            // macs holds only non-empty texts. Other kinds clash on address and port, or on a
            // non-empty MAC.
            if (device.Model == CONNECT_SERIAL)
                duplicate = macs.count(mac) != 0;
            else
                duplicate =
                    addressPorts.count(AddressPortKey{FieldView(device.szDevIP), device.dwPort}) != 0 ||
                    (!mac.empty() && macs.count(mac) != 0);
            if (duplicate) {
                results[i] = 0;
                continue;
            }
            // A new device always gets a new id: a caller's stale or copied id would collide.
            DEVICE_INFO copy(device);
            copy.nDevID = 0;
            // The store assigns the id and returns 0 when none is left.
            const int id = m_store.AddDevice(&copy);
            if (id == 0)
                continue; // no id left
            device.nDevID = id;
            auto* record = new DEVICE_INFO(device);
            // The count of 1 is the table's own reference.
            record->nRefCount.store(1);
            const auto inserted = m_devices.emplace(id, record);
            // When the id is already in the table, the new record is dropped and the stored one
            // kept.
            if (!inserted.second)
                record->Release();
            // Indexed at once, so a later entry of the same batch with the same address and port
            // gets 0 as a duplicate.
            index(inserted.second ? *record : device);
            results[i] = id;
            added = true;
        }
    }
    // One save request for the whole batch, made after the lock is released.
    if (added)
        m_store.RequestSave();
    return results;
}

int CDataManager::ModifyDevice(int id, const DEVICE_INFO* device)
{
    if (!device)
        return -1;
    DEVICE_INFO stored(*device);
    stored.nDevID = id; // the record stays under its id whatever the caller's copy says
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        // Taken from the caller's record; it is compared with the other records only for IP and
        // domain devices.
        const std::string address = AddressAndPort(*device);
        const DEVICE_INFO* clash = nullptr;
        switch (device->Model) {
        case CONNECT_IP:
        case CONNECT_DOMAIN:
            // Only IP and domain devices collide on address and port.
            clash = FirstDeviceWhere([&](const DEVICE_INFO& d) {
                return d.nDevID != id && (d.Model == CONNECT_IP || d.Model == CONNECT_DOMAIN) &&
                       AddressAndPort(d) == address;
            });
            break;
        case CONNECT_SERIAL:
            clash = FirstDeviceWhere([&](const DEVICE_INFO& d) {
                return d.nDevID != id && d.Model == CONNECT_SERIAL &&
                       FieldEquals(d.szMac, FieldString(device->szMac).c_str());
            });
            break;
        case CONNECT_CLOUD_ID:
            clash = FirstDeviceWhere([&](const DEVICE_INFO& d) {
                return d.nDevID != id && d.Model == CONNECT_CLOUD_ID &&
                       FieldEquals(d.szDevIP, FieldString(device->szDevIP).c_str());
            });
            break;
        default:
            break;
        }
        // On a clash neither the table nor the file is changed.
        if (clash)
            return -1;
        // When no record has the id, the table is left as is but the store below is still written.
        if (DEVICE_INFO* record = FindDeviceLocked(id))
            *record = stored;
    }
    // Writes the file at once; outside the table lock, so lookups never wait for the disk.
    m_store.ModifyDevice(id, stored);
    return 0;
}

// Returns 2 whenever the factory differs, whatever else changed. Returns 1 when the model, the old
// model's connection fields, the user or the password differ, and 0 otherwise. For example, the
// same IP device with only a new port and the same factory gives 1.
int CDataManager::CompareDeviceInfo(const DEVICE_INFO& o, const DEVICE_INFO& n)
{
    bool changed = o.Model != n.Model;
    switch (o.Model) {
    case CONNECT_IP:
    case CONNECT_DOMAIN:
        changed |= FieldString(o.szDevIP) != FieldString(n.szDevIP) || o.dwPort != n.dwPort;
        break;
    case CONNECT_SERIAL:
        changed |= FieldString(o.szMac) != FieldString(n.szMac);
        break;
    case CONNECT_CLOUD_ID:
        changed |= FieldString(o.szDevIP) != FieldString(n.szDevIP);
        break;
    default:
        break;
    }
    changed |= FieldString(o.szUserName) != FieldString(n.szUserName);
    changed |= FieldString(o.szPassWord) != FieldString(n.szPassWord);
    if (o.devcFac != n.devcFac)
        return 2;
    return changed ? 1 : 0;
}

void CDataManager::DeleteDevice(int id)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        const auto it = m_devices.find(id);
        if (it != m_devices.end()) {
            // Cleared before the table's reference is dropped, so any holder of another reference
            // finds no tree item.
            it->second->pTreeItem = nullptr;
            it->second->Release();
            m_devices.erase(it);
        }
    }
    // Runtime state and the stored copy are removed outside the device lock.
    RemoveDeviceRuntimeState(id);
    m_store.DeleteDevice(id);
}

void CDataManager::SaveDevice(int id)
{
    DEVICE_INFO copy;
    {
        // Copied under the lock: the store must not read a record that is being modified.
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        const DEVICE_INFO* record = FindDeviceLocked(id);
        if (!record)
            return;
        copy = *record;
    }
    m_store.ModifyDevice(id, copy);
}

int CDataManager::LoadDevices()
{
    const int loaded = m_store.Load(DataXmlPath());
    // When the store fails to load, the table is left unchanged.
    if (loaded != XMLDeviceInfo::kOk)
        return loaded;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        DEVICE_INFO read;
        // The store returns 0 for each record read. read is reset after each one, so no field of
        // one record carries into the next.
        for (int r = m_store.GetFirstDevice(&read); r == 0; r = m_store.GetNextDevice(&read)) {
            // An id already in the table keeps its record; the loaded one is skipped.
            if (m_devices.find(read.nDevID) == m_devices.end()) {
                auto* record = new DEVICE_INFO(read);
                record->nRefCount.store(1);
                m_devices.emplace(read.nDevID, record);
            }
            read.Clear();
        }
    }
    int next = 0;
    m_store.ReadGlobalId(&next);
    return loaded;
}

// ---- Display texts --------------------------------------------------------------------------------

bool CDataManager::IsScreenChannel(int id, int channel)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const DEVICE_INFO* d = FindDeviceLocked(id);
    // Only the channel equal to the device's total channel count is the screen channel.
    return d && channel == d->nTotalChannel;
}

QString CDataManager::GetChannelDisplayName(int id, int channelIndex)
{
    QString device;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        const DEVICE_INFO* d = FindDeviceLocked(id);
        if (!d)
            return QString();
        // The device name is used, or its address when the name is empty.
        device =
            QString::fromStdString(d->szDevName[0] ? FieldString(d->szDevName) : FieldString(d->szDevIP));
    }
    // The channel name is fetched after the device lock is released.
    return QStringLiteral("%1:%2").arg(device, GetChannelName(id, channelIndex));
}
