#pragma once
// SDK/SDKInfo.xml: the list of device plug-ins and decoder libraries the program loads (read only;
// nothing in the program writes it). Stateless; any thread.
//
//   <NetSDK>
//     <Total Number="1">                       at most Number entries below are visited
//       <NetSDKName path="libQuenSDK.so" fac="0" Dirpath="." Info="Quen" decode="-1">
//         <Filepath path="libLinkwright.so"/>  a file that must exist in the SDK folder
//       </NetSDKName>
//     </Total>
//   </NetSDK>
//   <PlaySDK>
//     <Total Number="1"><PlaySDKName path="libPlayApi.so" fac="0" Dirpath="."/></Total>
//   </PlaySDK>
//
// Both top-level elements are required (the first of each name counts); only the first Total of a
// section is read. Numbers are read like atoi (LeadingInt). An entry is skipped, with a log line, when
// an attribute is missing, a path or Dirpath is longer than 255 bytes, a path does not name a file inside
// the SDK folder (empty, absolute, or with a ".." part), a device plug-in's fac is not a family key 0..9
// (the decode-type table has those ten places), or, when its library exists, one of its Filepath files
// is missing or has no path. An entry whose library is missing stays: the load fails later. A later
// entry with the same fac replaces an earlier one. Info is cut to 255 bytes at a character boundary.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

constexpr int kSdkFamilyKeys = 10; // device family keys 0..9: the places of the decode-type table
constexpr int kSdkTextBytes = 255; // longest path, Dirpath and Info
constexpr int kSdkInfoNoSection = -201;

// One accepted NetSDKName: a device plug-in and its device family.
struct NetSdkInfo {
    int fac = 0;         // device family key 0..9 (DEVICE_INFO's DevFac)
    int decode = -1;     // decoder type of this family's streams; -1: the decoder whose type is fac
    std::string path;    // library file, relative to the SDK folder
    std::string dirPath; // the entry's Dirpath (kept as read; loading does not need it)
    std::string info;    // display name of the family (UTF-8, at most 255 bytes)
    std::vector<std::string> dependencies; // Filepath files, relative to the SDK folder, in file order
};

// One accepted PlaySDKName: a decoder library.
struct PlaySdkInfo {
    int fac = 0; // decoder type
    std::string path;
    std::string dirPath;
    std::vector<std::string> dependencies;
};

struct SdkInfoList {
    std::map<int, NetSdkInfo> netSdks;
    std::map<int, PlaySdkInfo> playSdks;
};

// Reads the entries of a parsed document into *out (which it clears first). fileExists answers for a
// path relative to the SDK folder. 0, or kSdkInfoNoSection when NetSDK or PlaySDK is missing (then
// nothing of either section is read).
int ReadSdkInfo(const tinyxml2::XMLDocument& doc, const std::function<bool(const std::string&)>& fileExists,
                SdkInfoList* out);

// True when a path from the file names a file inside the SDK folder: not empty, at most 255 bytes, not
// absolute, no ".." part.
bool IsSdkRelativePath(const std::string& path);
