// Organisations and the channels placed in them.
#include <QtDebug>
#include <algorithm>

#include "CDataManager.h"
#include "FieldText.h"

namespace {
// Recursive walks over child lists stop here; the tree is far shallower (data.xml nests at most
// XMLDeviceInfo::kMaxOrgNesting levels), so only a damaged table could reach it.
constexpr int kMaxWalkDepth = 4 * XMLDeviceInfo::kMaxOrgNesting;
} // namespace

// ---- Organisations ------------------------------------------------------------------------------

int CDataManager::GetFirstOrg(ORG_INFO* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // A null previous key starts the walk. The lambda only copies the entry the step lands on into
    // out, so the 0 or -1 result comes from StepAfter, and the manager keeps no place between
    // calls.
    return StepAfter(m_orgs, nullptr, [out](const auto& entry) { *out = entry.second; });
}

int CDataManager::GetNextOrg(int previousId, ORG_INFO* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // The caller's last id is the only place kept. A group deleted between two steps therefore
    // does not break the walk: the step still moves past that id in the id-ordered map.
    return StepAfter(m_orgs, &previousId, [out](const auto& entry) { *out = entry.second; });
}

int CDataManager::GetOrg(int id, ORG_INFO* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const auto it = m_orgs.find(id);
    if (it == m_orgs.end())
        return -1;
    // out may be null. VideoAdd calls GetOrg(id, nullptr) purely as an existence test under the
    // device lock.
    if (out)
        *out = it->second;
    return 0;
}

bool CDataManager::IsOrgNameUsed(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Every group counts here, whatever its type, root included. FindOrgIdByName, in contrast,
    // only matches groups of type 1.
    return std::any_of(m_orgs.begin(), m_orgs.end(),
                       [name](const auto& entry) { return FieldEquals(entry.second.szOrgName, name); });
}

bool CDataManager::FindOrgIdByName(ORG_INFO* org)
{
    // The name is copied before the lock is taken. The loop stops at the first match in ascending
    // id, so if groups 4 and 9 are both type 1 and share the name, 4 is written back.
    const std::string name = FieldString(org->szOrgName);
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    for (const auto& entry : m_orgs) {
        if (entry.second.nOrgType == 1 && FieldEquals(entry.second.szOrgName, name.c_str())) {
            org->nOrgID = entry.first;
            return true;
        }
    }
    return false;
}

int CDataManager::AddOrg(ORG_INFO* org)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    ORG_INFO record = *org;
    // The store chooses the id, so the caller's id is ignored. The new group starts with an empty
    // child list, because child lists in memory grow only through AddOrg, moves and the load.
    record.nOrgID = 0; // always a new id
    record.childIds.clear();
    const int id = m_store.AddOrg(&record);
    if (id < 0)
        return -1;
    org->nOrgID = id;
    // A group is never put into its own child list. If its parent is not in the table, the group
    // is stored but sits in no child list, so tree walks reach it only when started from it.
    if (record.nParentID != id) {
        const auto parent = m_orgs.find(record.nParentID);
        if (parent != m_orgs.end())
            parent->second.childIds.push_back(id);
    }
    m_orgs[id] = record;
    return id;
}

bool CDataManager::IsDescendantLocked(int id, int ancestor, int depth) const
{
    if (id == ancestor)
        return true;
    const auto it = m_orgs.find(ancestor);
    if (it == m_orgs.end() || depth > kMaxWalkDepth)
        return false;
    return std::any_of(it->second.childIds.begin(), it->second.childIds.end(), [&](int child) {
        return child != ancestor && IsDescendantLocked(id, child, depth + 1);
    });
}

int CDataManager::ModifyOrg(const ORG_INFO& org)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const auto it = m_orgs.find(org.nOrgID);
    // An unknown id changes nothing and still returns 0, not -1.
    if (it == m_orgs.end())
        return 0;
    ORG_INFO& stored = it->second;
    const bool moved = stored.nParentID != org.nParentID;
    // Example: with 0 → {3} and 3 → {7}, moving 3 under 7 is refused, because
    // IsDescendantLocked(7, 3, 0) reaches 7 through 3's children. The root (id 0) can never get a
    // new parent.
    if (moved) {
        // A move keeps the table a tree: the new parent must exist and lie outside the group.
        if (org.nOrgID == 0 || m_orgs.find(org.nParentID) == m_orgs.end() ||
            IsDescendantLocked(org.nParentID, org.nOrgID, 0))
            return -1;
    }
    // Both names are compared as texts, so a name that differs only in bytes after its terminator
    // does not count as renamed.
    const bool renamed = FieldString(stored.szOrgName) != FieldString(org.szOrgName);
    ORG_INFO updated = stored;
    if (renamed)
        CopyField(updated.szOrgName, org.szOrgName);
    updated.nParentID = org.nParentID;
    updated.pTreeItem = org.pTreeItem;
    // For a move, data.xml is changed before memory. If the store refuses, the table keeps its old
    // parent links and the caller gets -1.
    if (moved && !m_store.ModifyOrg(updated))
        return -1; // data.xml could not nest it there (too deep): nothing changes
    // The new parent's find cannot fail: its existence was checked above, and the same device lock
    // has been held since.
    if (moved) {
        const auto oldParent = m_orgs.find(stored.nParentID);
        if (oldParent != m_orgs.end()) {
            auto& siblings = oldParent->second.childIds;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), org.nOrgID), siblings.end());
        }
        m_orgs.find(org.nParentID)->second.childIds.push_back(org.nOrgID);
    } else if (renamed) {
        m_store.ModifyOrg(updated);
    }
    // The tree item is taken over even when neither name nor parent changed; that case writes
    // nothing to data.xml.
    it->second = updated;
    return 0;
}

int CDataManager::DeleteOrg(int id, bool writeFile)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    int result = 0;
    if (writeFile)
        result = m_store.DeleteOrg(id, id != 0); // the root's own element stays
    // The table is emptied whatever the file deletion returned. Only the file's result reaches the
    // caller.
    DeleteOrgLocked(id, 0);
    return result;
}

void CDataManager::DeleteOrgLocked(int id, int depth)
{
    const auto it = m_orgs.find(id);
    if (it != m_orgs.end() && depth <= kMaxWalkDepth) {
        // The children are copied, so the loop does not depend on the table changes the recursive
        // deletions make. Children are deleted before the group's own devices.
        const std::vector<int> children = it->second.childIds;
        for (int child : children)
            if (child != id)
                DeleteOrgLocked(child, depth + 1);
        DeleteOrgDevices(id);
        if (id != 0)
            m_orgs.erase(id);
    }
    // Placed channels are dropped even for an id missing from the table or past the depth bound.
    // This takes the video lock under the device lock, which the header's lock order allows.
    DeleteOrgVideoChannels(id);
}

int CDataManager::GetOrgDeviceIds(int orgId, std::vector<int>* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    bool found = false;
    // This scans every device, not a per-group index. An unknown group and a group without devices
    // both give -1.
    for (const auto& entry : m_devices) {
        if (entry.second->nOrgID == orgId) {
            out->push_back(entry.first);
            found = true;
        }
    }
    return found ? 0 : -1;
}

int CDataManager::GetOrgDeviceTree(int orgId, std::vector<ORG_DEVICE_ITEM>* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return GetOrgDeviceTreeLocked(orgId, out, 0);
}

int CDataManager::GetOrgDeviceTreeLocked(int orgId, std::vector<ORG_DEVICE_ITEM>* out, int depth)
{
    const auto it = m_orgs.find(orgId);
    if (it == m_orgs.end() || depth > kMaxWalkDepth)
        return -1;
    // The group's own devices come first, in ascending id, then each child's subtree in child-list
    // order. Example: group 1 holds device 5 and its child 2 holds device 4, giving [5, 4].
    for (const auto& entry : m_devices) {
        const DEVICE_INFO& d = *entry.second;
        if (d.nOrgID != orgId)
            continue;
        ORG_DEVICE_ITEM item;
        item.nDevID = entry.first;
        item.nOrgID = orgId;
        item.lLoginHandle = d.lLoginHandle;
        item.devcFac = d.devcFac;
        item.nLoginState = GetDeviceLoginState(entry.first); // device lock -> login-state lock
        out->push_back(item);
    }
    const std::vector<int> children = it->second.childIds;
    for (int child : children)
        if (child != orgId)
            GetOrgDeviceTreeLocked(child, out, depth + 1); // a deleted child adds nothing
    return 0;
}

void CDataManager::DeleteOrgDevices(int orgId)
{
    // Ids are gathered under the lock, and the runtime state is cleared after this function's own
    // hold ends. Called from DeleteOrgLocked, the outer device lock is still held, which the lock
    // order permits.
    std::vector<int> removed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            if (it->second->nOrgID == orgId) {
                removed.push_back(it->first);
                it->second->Release();
                // Only the table's reference is released. Holders of the record keep theirs, and
                // erase returns the next entry, so the loop skips nothing.
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int id : removed)
        RemoveDeviceRuntimeState(id);
}

int CDataManager::LoadOrgs()
{
    // data.xml is read again. On any load failure the table is left as it was and the store's code
    // is returned.
    const int loaded = m_store.Load(DataXmlPath());
    if (loaded != XMLDeviceInfo::kOk)
        return loaded;
    // The first Org directly in OrgInfo is the root group; groups whose parent was missing when
    // they were added lie beside it and are loaded as further top groups.
    std::vector<ORG_INFO> tops;
    ORG_INFO org;
    // The top groups are read from the store before the device lock is taken, so reading the file
    // never blocks device lookups.
    for (int r = m_store.GetFirstOrg(&org); r == 0; r = m_store.GetNextOrg(&org)) {
        tops.push_back(org);
        // Each step starts from a default record instead of the previous group's fields.
        org = ORG_INFO();
    }
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    std::vector<int> seen;
    for (ORG_INFO& top : tops) {
        // seen is shared by all top groups and their descendants, so an id is loaded once across
        // the whole file.
        if (std::find(seen.begin(), seen.end(), top.nOrgID) != seen.end()) {
            qWarning("data.xml: group id %d appears twice; the second is not loaded", top.nOrgID);
            continue;
        }
        seen.push_back(top.nOrgID);
        LoadOrgChildren(&top, &seen, 0);
        // A top group is stored only after LoadOrgChildren has filled its child list.
        m_orgs[top.nOrgID] = top;
    }
    return loaded;
}

// Depth first: each child gets its own children before it is stored. An id seen before (a damaged
// file) is skipped with everything under it, so the child lists always form a tree.
void CDataManager::LoadOrgChildren(ORG_INFO* parent, std::vector<int>* seen, int depth)
{
    // A damaged file nesting deeper than kMaxWalkDepth loses the deeper groups instead of
    // recursing without bound.
    if (depth > kMaxWalkDepth)
        return;
    std::vector<ORG_INFO> children;
    m_store.GetChildOrgs(parent->nOrgID, &children, false);
    for (ORG_INFO& child : children) {
        if (std::find(seen->begin(), seen->end(), child.nOrgID) != seen->end()) {
            qWarning("data.xml: group id %d appears twice; the second is not loaded", child.nOrgID);
            continue;
        }
        seen->push_back(child.nOrgID);
        LoadOrgChildren(&child, seen, depth + 1);
        m_orgs[child.nOrgID] = child;
        // parent is the caller's copy, which the caller stores after this returns, so its child
        // list is complete when stored.
        parent->childIds.push_back(child.nOrgID);
    }
}

// ---- Channels placed in groups --------------------------------------------------------------------

int CDataManager::AddVideoChannel(const VIDEO_CHANNEL& video)
{
    return VideoAdd(video, nullptr);
}

int CDataManager::InsertVideoChannel(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL& neighbour)
{
    return VideoAdd(video, &neighbour);
}

int CDataManager::VideoAdd(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL* neighbour)
{
    // The group test takes and releases the device lock before the video lock is taken, so the two
    // are never held together here.
    if (GetOrg(video.nOrgID, nullptr) != 0)
        return -1;
    {
        // Held from the duplicate test to the insertion (video lock -> store lock).
        std::lock_guard<std::mutex> lock(m_videoMutex);
        // The duplicate test asks data.xml, not m_videos. Entries the load dropped for a missing
        // group or device still count as present.
        if (m_store.HasVideo(video.nDevID, video.nOrgID, video.nChannel))
            return -1;
        m_store.AddVideo(video, neighbour, neighbour != nullptr);
        m_videos[video.nOrgID].push_back(video); // in memory always at the end of the group's list
    }
    // The save is only requested, and only after the video lock is released.
    m_store.RequestSave();
    return 0;
}

void CDataManager::DeleteVideoChannel(int devId, int orgId, int channel)
{
    {
        std::lock_guard<std::mutex> lock(m_videoMutex);
        const auto it = m_videos.find(orgId);
        if (it != m_videos.end()) {
            const VIDEO_CHANNEL key{devId, orgId, channel};
            auto& list = it->second;
            // Every entry equal to the three-field key is removed from memory. data.xml is changed
            // afterwards, outside the video lock.
            list.erase(std::remove(list.begin(), list.end(), key), list.end());
        }
    }
    m_store.DeleteVideo(devId, orgId, channel);
}

int CDataManager::DeleteDeviceVideoChannels(int devId)
{
    std::vector<VIDEO_CHANNEL> doomed;
    {
        std::lock_guard<std::mutex> lock(m_videoMutex);
        // The entries are collected first and deleted afterwards. DeleteVideoChannel takes the
        // plain, non-recursive video mutex itself, so calling it while holding that mutex would
        // deadlock.
        for (const auto& group : m_videos)
            for (const VIDEO_CHANNEL& v : group.second)
                if (v.nDevID == devId)
                    doomed.push_back(v);
    }
    for (const VIDEO_CHANNEL& v : doomed)
        DeleteVideoChannel(v.nDevID, v.nOrgID, v.nChannel);
    return 0;
}

int CDataManager::DeleteOrgVideoChannels(int orgId)
{
    std::vector<VIDEO_CHANNEL> doomed;
    {
        std::lock_guard<std::mutex> lock(m_videoMutex);
        const auto it = m_videos.find(orgId);
        // The list is copied so the deletions below can take the lock again for each entry.
        if (it != m_videos.end())
            doomed = it->second;
    }
    for (const VIDEO_CHANNEL& v : doomed)
        DeleteVideoChannel(v.nDevID, v.nOrgID, v.nChannel);
    return 0;
}

int CDataManager::GetFirstVideoGroup(int* orgId, std::vector<VIDEO_CHANNEL>* out)
{
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return StepAfter(m_videos, nullptr, CopyEntryTo(orgId, out));
}

int CDataManager::GetNextVideoGroup(int previousOrgId, int* orgId, std::vector<VIDEO_CHANNEL>* out)
{
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return StepAfter(m_videos, &previousOrgId, CopyEntryTo(orgId, out));
}

void CDataManager::LoadVideoChannels()
{
    VIDEO_CHANNEL video;
    // This must run after LoadOrgs and LoadDevices. Otherwise every entry's group or device is
    // still unknown and nothing is placed in the table.
    for (int r = m_store.GetFirstVideo(&video); r == 0; r = m_store.GetNextVideo(&video)) {
        bool known;
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            // The device lock is released before the video lock is taken, so each entry holds at
            // most one of them at a time.
            known = m_orgs.count(video.nOrgID) && m_devices.count(video.nDevID);
        }
        // Entries of missing groups or devices stay in the file but not in the table.
        if (known) {
            std::lock_guard<std::mutex> lock(m_videoMutex);
            m_videos[video.nOrgID].push_back(video);
        }
        // Each step starts from a default entry instead of the previous one's fields.
        video = VIDEO_CHANNEL();
    }
}
