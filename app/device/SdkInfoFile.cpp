/*
 * Reads the SDK listing document into an SdkInfoList. The document has a NetSDK section and a
 * PlaySDK section, each with a Total element that carries a Number count and holds the entries.
 * Each entry is checked for its required attributes, for a path that stays inside the SDK folder
 * and, when its library exists, for dependency files that exist too. A rejected entry is logged
 * and skipped while the other entries are still read. Accepted entries are keyed by fac, so a
 * later entry with the same fac replaces an earlier one.
 */
#include "SdkInfoFile.h"

#include <QtGlobal>
#include <tinyxml2.h>

#include "FieldText.h"
#include "XmlStoreFile.h" // LeadingInt

namespace {

bool IsTooLong(const char* text)
{
    // A text of exactly kSdkTextBytes bytes passes; one byte more is refused.
    return std::char_traits<char>::length(text) > static_cast<size_t>(kSdkTextBytes);
}

// The Filepath children of an entry, into *dependencies; false (with a log line) at the first one that
// has no usable path or names a missing file. Looked at only when the entry's library exists.
bool ReadDependencies(const tinyxml2::XMLElement* entry, const std::string& library,
                      const std::function<bool(const std::string&)>& fileExists,
                      std::vector<std::string>* dependencies)
{
    // When the library is not on disk, the dependency check is skipped and the entry is kept, with
    // an empty dependency list.
    if (!fileExists(library))
        return true;
    for (const tinyxml2::XMLElement* file = entry->FirstChildElement("Filepath"); file;
         file = file->NextSiblingElement("Filepath")) {
        // Each Filepath is held to the same rule as the entry's own path, so a dependency also
        // stays inside the SDK folder.
        const char* path = file->Attribute("path");
        if (!path || !IsSdkRelativePath(path)) {
            qWarning("SDKInfo.xml: %s: a Filepath has no usable path; the entry is skipped", library.c_str());
            return false;
        }
        if (!fileExists(path)) {
            qWarning("SDKInfo.xml: %s: the file %s is missing; the entry is skipped", library.c_str(), path);
            return false;
        }
        dependencies->emplace_back(path);
    }
    return true;
}

// The attributes every entry has: path, fac, Dirpath; false (with a log line) when one is missing or
// unusable.
bool ReadCommon(const tinyxml2::XMLElement* entry, const char* kind, std::string* path, int* fac,
                std::string* dirPath)
{
    const char* pathText = entry->Attribute("path");
    const char* facText = entry->Attribute("fac");
    const char* dirText = entry->Attribute("Dirpath");
    if (!pathText || !facText || !dirText) {
        qWarning("SDKInfo.xml: a %s lacks path, fac or Dirpath; it is skipped", kind);
        return false;
    }
    if (!IsSdkRelativePath(pathText) || IsTooLong(dirText)) {
        qWarning("SDKInfo.xml: a %s has a path or Dirpath that is too long or leaves the SDK folder; it is "
                 "skipped",
                 kind);
        return false;
    }
    *path = pathText;
    *fac = LeadingInt(facText);
    *dirPath = dirText;
    return true;
}

// The entries named name of a section's Total, at most Number of them; -1 when Total has no Number.
template <typename Read> int ReadSection(const tinyxml2::XMLElement* section, const char* name, Read read)
{
    const tinyxml2::XMLElement* total = section->FirstChildElement("Total");
    if (!total)
        return 0;
    const char* number = total->Attribute("Number");
    if (!number) {
        qWarning("SDKInfo.xml: %s has no Number; none of its entries is read", section->Name());
        return -1;
    }
    const int count = LeadingInt(number);
    int visited = 0;
    // The loop stops after Number entries even when more follow, and at the last entry when fewer
    // follow; a Number of 0 or less reads none.
    for (const tinyxml2::XMLElement* entry = total->FirstChildElement(name); entry && visited < count;
         entry = entry->NextSiblingElement(name), ++visited)
        read(entry);
    return 0;
}

} // namespace

bool IsSdkRelativePath(const std::string& path)
{
    // A leading slash would make the path absolute and take it out of the SDK folder.
    if (path.empty() || path.size() > static_cast<size_t>(kSdkTextBytes) || path.front() == '/')
        return false;
    size_t begin = 0;
    // Using <= lets a trailing slash give one empty last segment. Each segment is compared whole
    // to "..", so a..b and ..x pass but a/../b fails.
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(begin, end - begin, "..") == 0)
            return false;
        begin = end + 1;
    }
    return true;
}

int ReadSdkInfo(const tinyxml2::XMLDocument& doc, const std::function<bool(const std::string&)>& fileExists,
                SdkInfoList* out)
{
    // Both lists are emptied first, so a missing section leaves out with no entries rather than
    // with stale ones.
    out->netSdks.clear();
    out->playSdks.clear();
    const tinyxml2::XMLElement* netSection = doc.FirstChildElement("NetSDK");
    const tinyxml2::XMLElement* playSection = doc.FirstChildElement("PlaySDK");
    if (!netSection || !playSection) {
        qWarning("SDKInfo.xml: NetSDK or PlaySDK is missing; no device plug-in or decoder is listed");
        return kSdkInfoNoSection;
    }

    ReadSection(netSection, "NetSDKName", [&](const tinyxml2::XMLElement* entry) {
        NetSdkInfo info;
        const char* infoText = entry->Attribute("Info");
        const char* decodeText = entry->Attribute("decode");
        if (!infoText || !decodeText) {
            qWarning("SDKInfo.xml: a NetSDKName lacks Info or decode; it is skipped");
            return;
        }
        if (!ReadCommon(entry, "NetSDKName", &info.path, &info.fac, &info.dirPath))
            return;
        if (info.fac < 0 || info.fac >= kSdkFamilyKeys) {
            qWarning("SDKInfo.xml: %s: family key %d is not 0..%d; the entry is skipped", info.path.c_str(),
                     info.fac, kSdkFamilyKeys - 1);
            return;
        }
        // Dependencies are read only after ReadCommon has accepted the path, so a path that leaves
        // the SDK folder never reaches fileExists.
        if (!ReadDependencies(entry, info.path, fileExists, &info.dependencies))
            return;
        info.decode = LeadingInt(decodeText);
        // The name is only shown: a long one is cut at a character boundary, not refused.
        char name[kSdkTextBytes + 1];
        CopyUtf8Field(name, infoText);
        info.info = name;
        out->netSdks[info.fac] = std::move(info);
    });

    ReadSection(playSection, "PlaySDKName", [&](const tinyxml2::XMLElement* entry) {
        PlaySdkInfo info;
        if (!ReadCommon(entry, "PlaySDKName", &info.path, &info.fac, &info.dirPath))
            return;
        if (!ReadDependencies(entry, info.path, fileExists, &info.dependencies))
            return;
        out->playSdks[info.fac] = std::move(info);
    });
    return 0;
}
