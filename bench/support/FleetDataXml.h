#pragma once
// The large fleet the start-up benchmarks load: a data.xml of `devices` devices (NVRs of SDK family 1
// with `channels` channels each, every channel placed in a group) in 100 groups (ten under the root,
// each with nine below it), written through the device store itself. Exits the process when the file
// cannot be written.
#include <QString>

namespace bench {

struct FleetShape {
    int devices = 10000;
    int channels = 16;
    int groups = 100;
};

void WriteFleetDataXml(const QString& path, const FleetShape& shape = FleetShape());

} // namespace bench
