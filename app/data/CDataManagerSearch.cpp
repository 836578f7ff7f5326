// LAN-search results, grouped by device family in arrival order; addresses are compared as texts of
// at most 32 bytes.
#include <cstdio>
#include <cstring>

#include "CDataManager.h"
#include "FieldText.h"

namespace {
// The whole szDevIP array is the comparison limit. Two addresses that agree over all of it compare
// equal even if neither is terminated.
constexpr size_t kAddressBytes = sizeof(SEARCH_DEVICE_INFO::szDevIP);

bool SameAddress(const SEARCH_DEVICE_INFO& r, const char* address)
{
    return std::strncmp(r.szDevIP, address, kAddressBytes) == 0;
}

// Family 3 leaves to family 11 a device that both answer; family 0 keeps the first answer.
constexpr int kFamilyFirstWins = 0;
constexpr int kFamilyUnique = 1;
constexpr int kFamilyShadowed = 3;
constexpr int kFamilyShadowing = 11;

// "a.b.c.d" into four bytes; a missing or empty part gives 0.
void ParseDotted(const char* text, size_t len, uint8_t out[4])
{
    // Each part reads leading digits, then skips to just past the next dot. "192.168.1" gives
    // 192,168,1,0 and "10..5.1" gives 10,0,5,1. A part of 300 keeps only its low byte, 44, because
    // of the cast.
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        while (pos < len && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10u + static_cast<unsigned>(text[pos++] - '0');
        out[part] = static_cast<uint8_t>(value);
        while (pos < len && text[pos] != '.')
            ++pos;
        if (pos < len)
            ++pos;
    }
}
} // namespace

void CDataManager::ClearSearchResults()
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    // Bumping the round makes every walk started before this clear return -1.
    m_search.clear();
    ++m_searchRound;
}

void CDataManager::AddSearchResult(const SEARCH_DEVICE_INFO& result)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    const char* address = result.szDevIP;
    auto findIn = [&](int fac) -> SEARCH_DEVICE_INFO* {
        const auto family = m_search.find(fac);
        if (family == m_search.end())
            return nullptr;
        for (SEARCH_DEVICE_INFO& r : family->second)
            if (SameAddress(r, address))
                return &r;
        return nullptr;
    };

    // A family-1 answer is added only when no family at all holds the address, and it is never
    // replaced. Answers from other families do not check family 1 when they arrive.
    if (result.devcFac == kFamilyUnique) {
        for (const auto& family : m_search)
            for (const SEARCH_DEVICE_INFO& r : family.second)
                if (SameAddress(r, address))
                    return;
        m_search[kFamilyUnique].push_back(result);
        return;
    }
    if (result.devcFac == kFamilyShadowed && findIn(kFamilyShadowing))
        return;
    // Within one family an address appears once. A later answer overwrites the stored one in
    // place, keeping its position, except in family 0, where the first answer stays.
    if (SEARCH_DEVICE_INFO* known = findIn(result.devcFac)) {
        if (result.devcFac != kFamilyFirstWins)
            *known = result;
        return;
    }
    m_search[result.devcFac].push_back(result);
}

int CDataManager::GetFirstSearchResult(SEARCH_DEVICE_INFO* out, int fac, SearchResultWalk* walk)
{
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        *walk = SearchResultWalk{fac, 0, m_searchRound};
    }
    // The lock is released before the first step, so a clear in between makes this return -1 as
    // well.
    return GetNextSearchResult(out, walk);
}

int CDataManager::GetNextSearchResult(SEARCH_DEVICE_INFO* out, SearchResultWalk* walk)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    // Lists only grow between clears, so an index is a place that stays valid until the next clear.
    if (walk->round != m_searchRound)
        return -1;
    const auto family = m_search.find(walk->fac);
    // An unknown family or an exhausted list returns -1. On success the walk's index moves on by
    // one.
    if (family == m_search.end() || walk->next >= family->second.size())
        return -1;
    *out = family->second[walk->next++];
    return 0;
}

SEARCH_DEVICE_INFO* CDataManager::FindSearchResultLocked(const char* address)
{
    // The caller must already hold m_searchMutex. Families are searched in map order and the first
    // match wins; the returned pointer refers into the table and is only used while that lock is
    // held.
    if (!address)
        return nullptr;
    for (auto& family : m_search)
        for (SEARCH_DEVICE_INFO& r : family.second)
            if (SameAddress(r, address))
                return &r;
    return nullptr;
}

int CDataManager::GetSearchResultByAddress(SEARCH_DEVICE_INFO* inout)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    // A zero-filled buffer one byte longer than szDevIP guarantees a terminator even when the
    // stored address fills the whole field.
    char address[kAddressBytes + 1] = {};
    std::memcpy(address, inout->szDevIP, kAddressBytes);
    const SEARCH_DEVICE_INFO* found = FindSearchResultLocked(address);
    if (!found)
        return -1;
    *inout = *found;
    return 0;
}

int CDataManager::FillDeviceFromSearch(DEVICE_INFO* device)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    // Looks up by the device's current address. On a hit, address, name, MAC, credentials, port,
    // family and type are overwritten from the result, and the device's other fields are kept.
    const SEARCH_DEVICE_INFO* r = FindSearchResultLocked(FieldString(device->szDevIP).c_str());
    if (!r)
        return -1;
    CopyField(device->szDevIP, r->szDevIP);
    CopyField(device->szDevName, r->szDevName);
    CopyField(device->szMac, r->szMac);
    CopyField(device->szUserName, r->szUserName);
    CopyField(device->szPassWord, r->szPassWord);
    device->dwPort = r->nPort;
    device->devcFac = r->devcFac;
    device->devcType = r->devcType;
    return 0;
}

int CDataManager::UpdateSearchResultAddress(const char* oldAddress, const VG_NET_CONFIGURE& config)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    SEARCH_DEVICE_INFO* r = FindSearchResultLocked(oldAddress);
    if (!r)
        return -1;
    // The old address is zeroed first, so no tail of a longer old text remains. The port and the
    // binary IPv4 in netCommon are then set to match the new text.
    const size_t len = strnlen(config.szIP, sizeof config.szIP);
    std::memset(r->szDevIP, 0, sizeof r->szDevIP);
    std::memcpy(r->szDevIP, config.szIP, len);
    r->nPort = config.nPort;
    r->netCommon.nPort = config.nPort;
    ParseDotted(config.szIP, len, r->netCommon.byIPv4);
    return 0;
}

int CDataManager::UpdateSearchResultNetConfig(const char* oldAddress, const VG_CONFIG_NET_COMMON* config)
{
    if (!config)
        return -1;
    std::lock_guard<std::mutex> lock(m_searchMutex);
    SEARCH_DEVICE_INFO* r = FindSearchResultLocked(oldAddress);
    if (!r)
        return -1;
    const uint8_t* ip = config->byIPv4;
    std::snprintf(r->szDevIP, sizeof r->szDevIP, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    r->netCommon = *config;
    return 0;
}
