// PTZ presets and cruises per channel. The tables hold copies by value, so whatever leaves a table
// is freed with it, and callers only ever receive copies.
#include <algorithm>

#include "CDataManager.h"

namespace {
bool SameNumber(const PTZ_PRESET& a, const PTZ_PRESET& b)
{
    return a.byPresetNo == b.byPresetNo;
}
} // namespace

// ---- Presets --------------------------------------------------------------------------------------

void CDataManager::SetPtzPresets(const std::string& key, const PTZ_PRESET_BLOCK& block)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    // Creating the entry here means a key seen once stays known to HasPtzPresets, even when the
    // block is empty and the list ends up cleared.
    auto& list = m_presets[key];
    // A count of zero or less empties the channel's list. A positive count merges into the list
    // instead, so stored presets whose numbers the block does not carry are kept.
    if (block.nCount <= 0) {
        list.clear();
        return;
    }
    // Counts above kMaxPresets are cut, so the loop never reads past the block's array. If a
    // number repeats within one block, the later entry wins, because it overwrites the earlier one
    // that was already stored.
    const int count = std::min(block.nCount, PTZ_PRESET_BLOCK::kMaxPresets);
    for (int i = 0; i < count; ++i) {
        const PTZ_PRESET& preset = block.presets[i];
        // Overwrites the last stored preset of the number, in place; otherwise appends.
        const auto last = std::find_if(list.rbegin(), list.rend(),
                                       [&](const PTZ_PRESET& p) { return SameNumber(p, preset); });
        if (last != list.rend())
            *last = preset;
        else
            list.push_back(preset);
    }
}

void CDataManager::SetPtzPreset(const std::string& key, const PTZ_PRESET& preset)
{
    // Wraps one preset in a block so it goes through the same merge: it replaces the stored preset
    // of the same number or is appended at the end.
    PTZ_PRESET_BLOCK one{};
    one.nCount = 1;
    one.presets[0] = preset;
    SetPtzPresets(key, one);
}

void CDataManager::SetPresetFlags(const std::string& key, const PTZ_PRESET& preset)
{
    // Copies only speed and dwell, onto every stored preset whose number matches. Other fields are
    // left as they are, and unknown keys or numbers change nothing.
    std::lock_guard<std::mutex> lock(m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    for (PTZ_PRESET& p : it->second) {
        if (SameNumber(p, preset)) {
            p.bySpeed = preset.bySpeed;
            p.byDwell = preset.byDwell;
        }
    }
}

void CDataManager::DeletePtzPreset(const std::string& key, const PTZ_PRESET& preset)
{
    // Removes every preset with the number, not just the first, and keeps the order of the rest.
    // The key's entry stays even if its list becomes empty.
    std::lock_guard<std::mutex> lock(m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    auto& list = it->second;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const PTZ_PRESET& p) { return SameNumber(p, preset); }),
        list.end());
}

// Copies at most kMaxPresets presets, in stored order. A key whose list is empty still returns
// true with nCount 0, and out must not be null.
bool CDataManager::GetPtzPresets(const std::string& key, PTZ_PRESET_BLOCK* out)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return false;
    const int count = static_cast<int>(std::min<size_t>(it->second.size(), PTZ_PRESET_BLOCK::kMaxPresets));
    out->nCount = count;
    std::copy_n(it->second.begin(), count, out->presets);
    return true;
}

// Returns the first stored preset with the number. out may be null when only existence is wanted.
bool CDataManager::FindPtzPreset(const std::string& key, int presetNo, PTZ_PRESET* out)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    const auto it = m_presets.find(key);
    if (it == m_presets.end())
        return false;
    for (const PTZ_PRESET& p : it->second) {
        if (p.byPresetNo == presetNo) {
            if (out)
                *out = p;
            return true;
        }
    }
    return false;
}

// True once the key has an entry, even an empty one. Of the operations here, only ClearPtzPresets
// removes preset entries.
bool CDataManager::HasPtzPresets(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    return m_presets.count(key) != 0;
}

void CDataManager::ClearPtzPresets()
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    m_presets.clear();
}

// ---- Cruises --------------------------------------------------------------------------------------

void CDataManager::SetPtzCruises(const std::string& key, const PTZ_CRUISE_BLOCK& block)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    // The channel's cruises are replaced as a whole, under one lock hold.
    auto& cruises = m_cruises[key];
    cruises.clear();
    // A negative count gives no cruises, and counts above kMaxCruises are cut. Two cruises in the
    // block with the same byCruiseNo are not kept apart: the second one's points are appended
    // after the first one's.
    const int count = std::clamp(block.nCount, 0, PTZ_CRUISE_BLOCK::kMaxCruises);
    for (int c = 0; c < count; ++c) {
        const PTZ_CRUISE& cruise = block.cruises[c];
        // A cruise whose byPointCount exceeds kMaxPoints keeps only its first kMaxPoints points. A
        // cruise with zero points gets no entry, since the map is only indexed inside the inner
        // loop.
        const int points = std::min<int>(cruise.byPointCount, PTZ_CRUISE::kMaxPoints);
        for (int i = 0; i < points; ++i)
            cruises[cruise.byCruiseNo].push_back(cruise.points[i]);
    }
}

void CDataManager::AddCruisePoint(const std::string& key, const PTZ_CRUISE_POINT& point)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    // Creates the channel and cruise entries on demand and appends the point at the end of the
    // cruise. No kMaxPoints limit is applied here, so GetCruise may later copy fewer points than
    // are stored.
    m_cruises[key][point.wCruiseNo].push_back(point.point);
}

void CDataManager::DeleteCruisePoint(const std::string& key, const PTZ_CRUISE_POINT& point, int position)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return;
    const auto cruise = channel->second.find(point.wCruiseNo);
    if (cruise == channel->second.end())
        return;
    Cruise& points = cruise->second;
    // A position of -1 selects by preset number, and only the first point visiting that preset is
    // removed. Other positions out of range, including other negatives, change nothing.
    if (position == -1) {
        const auto it = std::find_if(points.begin(), points.end(),
                                     [&](const PTZ_PRESET& p) { return SameNumber(p, point.point); });
        if (it != points.end())
            points.erase(it);
    } else if (position >= 0 && static_cast<size_t>(position) < points.size()) {
        // By position the point goes whatever preset it visits.
        points.erase(points.begin() + position);
    }
}

void CDataManager::RemovePresetFromCruises(const std::string& key, const PTZ_PRESET& preset)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return;
    // An emptied cruise stays, with no points.
    for (auto& cruise : channel->second) {
        Cruise& points = cruise.second;
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [&](const PTZ_PRESET& p) { return SameNumber(p, preset); }),
                     points.end());
    }
}

void CDataManager::DeleteCruise(const std::string& key, int cruiseNo)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    // cruiseNo is cast to a 16-bit key, so large numbers wrap before the lookup; for example,
    // 65537 erases cruise 1. The channel entry stays even when it has no cruises left.
    if (channel != m_cruises.end())
        channel->second.erase(static_cast<uint16_t>(cruiseNo));
}

void CDataManager::DeleteAllCruises(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    // Removes the channel entry itself, so HasPtzCruises becomes false. DeleteCruise, by contrast,
    // can leave an empty channel entry behind.
    m_cruises.erase(key);
}

int CDataManager::GetCruisePoints(const std::string& key, int cruiseNo, std::vector<PTZ_PRESET>* out)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    // out is emptied first, so every miss returns 0 with an empty vector. A hit copies all stored
    // points, without the kMaxPoints limit that GetCruise applies.
    out->clear();
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return 0;
    const auto cruise = channel->second.find(static_cast<uint16_t>(cruiseNo));
    if (cruise == channel->second.end())
        return 0;
    *out = cruise->second;
    return static_cast<int>(out->size());
}

int CDataManager::GetCruise(const std::string& key, int cruiseNo, PTZ_CRUISE* out)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    const auto channel = m_cruises.find(key);
    if (channel == m_cruises.end())
        return 0;
    const auto cruise = channel->second.find(static_cast<uint16_t>(cruiseNo));
    if (cruise == channel->second.end())
        return 0;
    // Appends after the caller's current byPointCount rather than resetting it, so the caller must
    // set it first, usually to zero. Copying stops when the array is full, and the return value
    // counts only the points added by this call. For example, with byPointCount 30 on entry,
    // kMaxPoints of 32 and 5 stored points, the result is 2.
    int copied = 0;
    for (const PTZ_PRESET& p : cruise->second) {
        if (out->byPointCount >= PTZ_CRUISE::kMaxPoints)
            break;
        out->points[out->byPointCount++] = p;
        ++copied;
    }
    return copied;
}

bool CDataManager::HasPtzCruises(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    // Like HasPtzPresets, this is true for a channel entry even when it holds no cruises.
    return m_cruises.count(key) != 0;
}

void CDataManager::ClearPtzCruises()
{
    std::lock_guard<std::mutex> lock(m_cruiseMutex);
    m_cruises.clear();
}
