#pragma once
// The large fleet the start-up benchmarks load: a data.xml of `devices` devices (NVRs of SDK family 1
// with `channels` channels each, every channel placed in a group) in 100 groups (ten under the root,
// each with nine below it), written through the device store itself. Exits the process when the file
// cannot be written.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "DeviceRecords.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace bench {

struct FleetShape {
    int devices = 10000;
    int channels = 16;
    int groups = 100;
};

void WriteFleetDataXml(const QString& path, const FleetShape& shape = FleetShape());

// What a bare reader of data.xml makes of it with tinyxml2 alone: every group, device and placed
// channel element read into the records the data manager keeps. The start-up benchmarks' reference:
// the work a user needs done to have the records, whatever our design does on top.
struct BareFleet {
    std::map<int, ORG_INFO> orgs;
    std::map<int, std::unique_ptr<DEVICE_INFO>> devices;
    std::map<int, std::vector<VIDEO_CHANNEL>> videos; // by group, of known groups and devices
};
// Parses the file once and reads the records of the groups, devices and channels from that one
// document (the data manager's load parses it twice: once for the groups, once for the devices and
// channels; that second parse is our design's cost, not the work). The document is left in `kept` when
// one is given (the device store keeps its document the same way). Exits the process when the file
// cannot be parsed.
BareFleet ReadBareFleet(const QByteArray& path, tinyxml2::XMLDocument* kept = nullptr);

// Runs a start-up benchmark's fleets from its command line ("" or "--quick"): `measure` for 10,000
// devices, then for 100,000 (--quick: the first alone). The exit code of the benchmark: 0 when every
// `measure` returned true (its goals met), 1 when one did not, 2 (the usage printed) for any other
// command line.
int MeasureFleets(int argc, char** argv,
                  const std::function<bool(const FleetShape& shape, bool quick)>& measure);

// Runs this program again as `<program> <mode> <root>` for one measurement in a fresh process, and
// returns what it printed. The child runs with glibc's allocator at a fixed mmap threshold and without
// trimming, so that no figure depends on whether the allocator's history in that process hands a
// large buffer fresh pages or pages it kept (a 5x spread in the save of a 10 MB data.xml, from page
// faults alone); both sides run so. Exits the process, with the child's errors, when the child fails.
QByteArray RunMeasuredChild(const char* mode, const QString& root);

} // namespace bench
