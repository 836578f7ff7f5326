// Loads and saves a data.xml of 10,000 devices with 16 channels each (every channel placed in a
// group) and prints the times beside a bare tinyxml2 parse and print of the same file. The ratios
// are the figures: the data manager's load against one parse, the store's save (print, temporary
// file, rename) against one print and plain write.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "ProgramDir.h"

namespace {

constexpr int kDevices = 10000;
constexpr int kChannels = 16;
constexpr int kGroups = 100; // ten groups under the root, each with nine below it
constexpr int kRuns = 3;     // best of three

double BestMs(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Writes the benchmark's data.xml through the store itself.
void Build(const QString& path)
{
    XMLDeviceInfo store;
    store.Load(path); // no file yet: keeps the path
    store.LoadText(R"(<?xml version="1.0" encoding="UTF-8"?><GlobalID ID="1"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/></OrgInfo><DeviceInfo/>)");
    std::vector<int> groups{0};
    for (int top = 0; top < kGroups / 10; ++top) {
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
    for (int i = 0; i < kDevices; ++i) {
        DEVICE_INFO d;
        std::snprintf(d.szDevName, sizeof d.szDevName, "NVR %05d Hall", i);
        std::snprintf(d.szDevIP, sizeof d.szDevIP, "10.%d.%d.%d", i / 65536, (i / 256) % 256, i % 256);
        std::snprintf(d.szMac, sizeof d.szMac, "00:11:22:%02X:%02X:%02X", i / 65536, (i / 256) % 256,
                      i % 256);
        std::snprintf(d.szUserName, sizeof d.szUserName, "admin");
        std::snprintf(d.szPassWord, sizeof d.szPassWord, "pass%d", i);
        d.dwPort = 37777;
        d.nTotalChannel = kChannels;
        d.nDigitChannel = kChannels;
        d.devcFac = 1;
        d.devcType = 4;
        d.nOrgID = groups[i % groups.size()];
        const int id = store.AddDevice(&d);
        for (int c = 0; c < kChannels; ++c)
            store.AddVideo(VIDEO_CHANNEL{id, groups[(i + c) % groups.size()], c}, nullptr, false);
    }
    if (store.Save() != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace

int main()
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    OverrideProgramDir(root.path() + QStringLiteral("/bin"));
    const QString path = root.path() + QStringLiteral("/Organization/data.xml");
    const QByteArray pathBytes = path.toUtf8();
    const QByteArray plainCopy = (root.path() + QStringLiteral("/plain.xml")).toUtf8();
    Build(path);

    tinyxml2::XMLDocument doc;
    const double parseMs = BestMs([&] {
        doc.Clear();
        doc.LoadFile(pathBytes.constData());
    });
    const double printMs = BestMs([&] {
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        FILE* f = std::fopen(plainCopy.constData(), "wb");
        std::fwrite(printer.CStr(), 1, static_cast<size_t>(printer.CStrSize() - 1), f);
        std::fclose(f);
    });

    // Each run starts from a fresh manager; destroying the previous one is not timed.
    int devices = 0;
    double loadMs = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        CDataManager::DestroyInstance();
        CDataManager* m = CDataManager::GetInstance();
        QElapsedTimer timer;
        timer.start();
        m->LoadOrgs();
        m->LoadDevices();
        m->LoadVideoChannels();
        loadMs = std::min(loadMs, timer.nsecsElapsed() / 1e6);
        devices = 0;
        for (DEVICE_INFO* d = m->GetFirstDevice(); d;) {
            const int id = d->nDevID;
            ++devices;
            d->Release();
            d = m->GetNextDevice(id);
        }
    }
    XMLDeviceInfo& store = CDataManager::GetInstance()->GetDeviceStore();
    const double saveMs = BestMs([&] { store.Save(); });
    CDataManager::DestroyInstance();

    std::printf("data.xml: %d devices, %d placed channels, %d groups, %.1f MB\n", devices,
                kDevices * kChannels, kGroups + 1, QFileInfo(path).size() / 1e6);
    std::printf("  tinyxml2 parse (reference)                 %8.1f ms\n", parseMs);
    std::printf("  data manager load: groups, devices, channels %6.1f ms   %.2f x parse\n", loadMs,
                loadMs / parseMs);
    std::printf("  tinyxml2 print and plain write (reference) %8.1f ms\n", printMs);
    std::printf("  data.xml save: print, temporary file, rename %6.1f ms   %.2f x print\n", saveMs,
                saveMs / printMs);
    std::printf(
        "  (the load reads the file twice: once for the groups, once for the devices and channels)\n");
    return 0;
}
