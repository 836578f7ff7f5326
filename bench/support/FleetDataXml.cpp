/*
 * Writes and reads the benchmark fleet's data.xml, and runs start-up benchmarks over two fleet
 * sizes. WriteFleetDataXml builds the file through XMLDeviceInfo's own add calls. ReadBareFleet
 * reads the file back with tinyxml2 directly into ORG_INFO, DEVICE_INFO and VIDEO_CHANNEL records,
 * as the reference side. MeasureFleets calls the caller's measure for each size, and
 * RunMeasuredChild reruns the program for one measurement in a fresh process. A failure to parse,
 * write or run a child ends the process with exit code 1.
 */
#include "FleetDataXml.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <tinyxml2.h>
#include <vector>

#include "XMLDeviceInfo.h"

namespace bench {

namespace {

int IntAttribute(const tinyxml2::XMLElement* e, const char* name)
{
    // A missing attribute reads as 0, and so does non-numeric text, through atoi.
    const char* text = e->Attribute(name);
    return text ? std::atoi(text) : 0;
}

template <size_t N> void CopyAttribute(const tinyxml2::XMLElement* e, const char* name, char (&field)[N])
{
    const char* text = e->Attribute(name);
    // snprintf copies at most N - 1 characters and terminates the field; a missing attribute
    // leaves it empty.
    std::snprintf(field, N, "%s", text ? text : "");
}

void ReadOrgs(const tinyxml2::XMLElement* parent, std::map<int, ORG_INFO>* out)
{
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement("Org"); e;
         e = e->NextSiblingElement("Org")) {
        ORG_INFO org;
        org.nOrgID = IntAttribute(e, "ID");
        org.nParentID = IntAttribute(e, "OrgID");
        org.nOrgType = IntAttribute(e, "OrgType");
        CopyAttribute(e, "OrgName", org.szOrgName);
        // operator[] creates the entry when it is missing; a repeated ID replaces the earlier
        // record.
        ORG_INFO& stored = (*out)[org.nOrgID];
        stored = org;
        // An org that names itself as parent, like the root with ID 0 and OrgID 0, is not listed
        // as its own child; any other org is appended to its parent's childIds, creating the
        // parent entry when absent.
        if (org.nOrgID != org.nParentID)
            (*out)[org.nParentID].childIds.push_back(org.nOrgID);
        // Recursion reads Org elements nested inside this one, after it, at any depth.
        ReadOrgs(e, out);
    }
}

void Parse(tinyxml2::XMLDocument* doc, const QByteArray& path)
{
    if (doc->LoadFile(path.constData()) != tinyxml2::XML_SUCCESS) {
        std::fprintf(stderr, "cannot parse %s\n", path.constData());
        std::exit(1);
    }
}

} // namespace

BareFleet ReadBareFleet(const QByteArray& path, tinyxml2::XMLDocument* kept)
{
    BareFleet fleet;
    tinyxml2::XMLDocument own;
    // Parsing into kept leaves the document with the caller after return; otherwise the local
    // document is destroyed on return.
    tinyxml2::XMLDocument& doc = kept ? *kept : own;
    Parse(&doc, path);
    // Only the top-level sections are looked up; a missing section leaves its map empty.
    if (const tinyxml2::XMLElement* info = doc.FirstChildElement("OrgInfo"))
        ReadOrgs(info, &fleet.orgs);
    if (const tinyxml2::XMLElement* info = doc.FirstChildElement("DeviceInfo"))
        for (const tinyxml2::XMLElement* e = info->FirstChildElement("Device"); e;
             e = e->NextSiblingElement("Device")) {
            auto d = std::make_unique<DEVICE_INFO>();
            d->nDevID = IntAttribute(e, "ID");
            d->Model = IntAttribute(e, "bIp");
            CopyAttribute(e, "MAC", d->szMac);
            CopyAttribute(e, "DevName", d->szDevName);
            CopyAttribute(e, "Adress", d->szDevIP);
            d->dwPort = IntAttribute(e, "Port");
            CopyAttribute(e, "UserName", d->szUserName);
            CopyAttribute(e, "PassWord", d->szPassWord);
            d->nTotalChannel = IntAttribute(e, "TotalChannel");
            d->nDigitChannel = IntAttribute(e, "DigitChannel");
            d->nAlarmInChannel = IntAttribute(e, "AlarmChannel");
            d->devcFac = IntAttribute(e, "DevFac");
            d->devcType = IntAttribute(e, "DevType");
            d->nOrgID = IntAttribute(e, "OrgID");
            // The ID is copied before d is moved into the map. std::map::emplace inserts nothing
            // for a key already present, so a repeated device ID keeps the first device.
            const int id = d->nDevID;
            fleet.devices.emplace(id, std::move(d));
        }
    if (const tinyxml2::XMLElement* info = doc.FirstChildElement("VideoChannelInfo"))
        for (const tinyxml2::XMLElement* e = info->FirstChildElement("Video"); e;
             e = e->NextSiblingElement("Video")) {
            // Fields in order: the device from ID, the group from OrgID, then the channel number.
            const VIDEO_CHANNEL v{IntAttribute(e, "ID"), IntAttribute(e, "OrgID"),
                                  IntAttribute(e, "ChannelNo")};
            // Channels whose group or device was not read are dropped; the rest are filed under
            // their group.
            if (fleet.orgs.count(v.nOrgID) && fleet.devices.count(v.nDevID))
                fleet.videos[v.nOrgID].push_back(v);
        }
    return fleet;
}

int MeasureFleets(int argc, char** argv,
                  const std::function<bool(const FleetShape& shape, bool quick)>& measure)
{
    // Quick mode needs exactly one argument, "--quick".
    const bool quick = argc == 2 && QByteArray(argv[1]) == "--quick";
    if (argc > 1 && !quick) {
        std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
        return 2;
    }
    bool met = measure(FleetShape(), quick);
    if (!quick) {
        FleetShape large;
        large.devices = 100000;
        // measure runs before && met, so the large fleet is measured even when the first fleet
        // missed its goals.
        met = measure(large, quick) && met;
    }
    return met ? 0 : 1;
}

QByteArray RunMeasuredChild(const char* mode, const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // 32 MiB (glibc's largest mmap threshold) and 1 GiB: fixed, so the allocator never adapts them.
    env.insert(QStringLiteral("GLIBC_TUNABLES"),
               QStringLiteral("glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1073741824"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Starts the same binary with mode and root as its two arguments; the program's main must act
    // on them.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), root});
    // -1 waits with no timeout.
    child.waitForFinished(-1);
    const QByteArray out = child.readAllStandardOutput();
    // Fails when the child crashed, exited non-zero, or printed nothing.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || out.isEmpty()) {
        std::fprintf(stderr, "%s run failed: %s\n%s\n", mode, out.constData(),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    return out;
}

void WriteFleetDataXml(const QString& path, const FleetShape& shape)
{
    XMLDeviceInfo store;
    store.Load(path); // no file yet: keeps the path
    // Replaces the contents with a tree that holds only the GlobalID element, the root org 0 and
    // an empty DeviceInfo.
    store.LoadText(R"(<?xml version="1.0" encoding="UTF-8"?><GlobalID ID="1"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/></OrgInfo><DeviceInfo/>)");
    // groups starts with the root, so devices and channels are placed in the root as well.
    std::vector<int> groups{0};
    // With groups 100 this makes 10 buildings, each with 9 floors below it, which is 100 orgs
    // besides the root; a count that is not a multiple of 10 is rounded down.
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
        // Devices go round-robin over all groups, root included; with 101 entries, device 101
        // lands in the root again.
        d.nOrgID = groups[i % groups.size()];
        const int id = store.AddDevice(&d);
        for (int c = 0; c < shape.channels; ++c)
            store.AddVideo(VIDEO_CHANNEL{id, groups[(i + c) % groups.size()], c}, nullptr, false);
    }
    // The whole fleet is written by one Save at the end.
    if (store.Save() != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace bench
