#include "FleetDataXml.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "XMLDeviceInfo.h"

namespace bench {

void WriteFleetDataXml(const QString& path, const FleetShape& shape)
{
    XMLDeviceInfo store;
    store.Load(path); // no file yet: keeps the path
    store.LoadText(R"(<?xml version="1.0" encoding="UTF-8"?><GlobalID ID="1"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/></OrgInfo><DeviceInfo/>)");
    std::vector<int> groups{0};
    for (int top = 0; top < shape.groups / 10; ++top) {
        ORG_INFO g;
        std::snprintf(g.szOrgName, sizeof g.szOrgName, "Building %d", top);
        g.nOrgType = 1;
        const int topId = store.AddOrg(&g);
        groups.push_back(topId);
        for (int sub = 0; sub < 9; ++sub) {
            ORG_INFO s;
            s.nParentID = topId;
            std::snprintf(s.szOrgName, sizeof s.szOrgName, "Floor %d.%d", top, sub);
            groups.push_back(store.AddOrg(&s));
        }
    }
    for (int i = 0; i < shape.devices; ++i) {
        DEVICE_INFO d;
        std::snprintf(d.szDevName, sizeof d.szDevName, "NVR %05d Hall", i);
        std::snprintf(d.szDevIP, sizeof d.szDevIP, "10.%d.%d.%d", i / 65536, (i / 256) % 256, i % 256);
        std::snprintf(d.szMac, sizeof d.szMac, "00:11:22:%02X:%02X:%02X", i / 65536, (i / 256) % 256,
                      i % 256);
        std::snprintf(d.szUserName, sizeof d.szUserName, "admin");
        std::snprintf(d.szPassWord, sizeof d.szPassWord, "pass%d", i);
        d.dwPort = 37777;
        d.nTotalChannel = shape.channels;
        d.nDigitChannel = shape.channels;
        d.devcFac = 1;
        d.devcType = 4;
        d.nOrgID = groups[i % groups.size()];
        const int id = store.AddDevice(&d);
        for (int c = 0; c < shape.channels; ++c)
            store.AddVideo(VIDEO_CHANNEL{id, groups[(i + c) % groups.size()], c}, nullptr, false);
    }
    if (store.Save() != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace bench
