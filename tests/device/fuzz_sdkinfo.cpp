// SDKInfo.xml comes from disk and may be damaged or edited by hand: whatever it holds, the reader
// accepts only entries within bounds (family keys 0..9, paths inside the SDK folder, texts of at most
// 255 bytes) and never reads past what it was given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tinyxml2.h>

#include "FuzzRequire.h"
#include "SdkInfoFile.h"

namespace {

bool Bounded(const std::string& text)
{
    return text.size() <= static_cast<size_t>(kSdkTextBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS)
        return 0;
    // Every other name exists, so both the library-present and library-missing paths are taken.
    const auto exists = [](const std::string& path) { return path.size() % 2 == 0; };
    SdkInfoList list;
    const int result = ReadSdkInfo(doc, exists, &list);
    Require(result == 0 || result == kSdkInfoNoSection);
    if (result != 0)
        Require(list.netSdks.empty() && list.playSdks.empty());
    for (const auto& [fac, info] : list.netSdks) {
        Require(fac == info.fac && fac >= 0 && fac < kSdkFamilyKeys);
        Require(IsSdkRelativePath(info.path) && Bounded(info.dirPath) && Bounded(info.info));
        for (const std::string& dependency : info.dependencies)
            Require(IsSdkRelativePath(dependency) && exists(dependency));
    }
    for (const auto& [fac, info] : list.playSdks) {
        Require(fac == info.fac && IsSdkRelativePath(info.path) && Bounded(info.dirPath));
        for (const std::string& dependency : info.dependencies)
            Require(IsSdkRelativePath(dependency) && exists(dependency));
    }
    return 0;
}
