// Loads and saves a data.xml of 10,000 devices with 16 channels each (every channel placed in a
// group) and prints the times beside a bare tinyxml2 parse and print of the same file. The ratios
// are the figures: the data manager's load against one parse, the store's save (print, temporary
// file, rename) against one print and plain write.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "FleetDataXml.h"
#include "ProgramDir.h"

namespace {

constexpr int kDevices = bench::FleetShape().devices;
constexpr int kChannels = bench::FleetShape().channels;
constexpr int kGroups = bench::FleetShape().groups; // ten groups under the root, each with nine below it
constexpr int kRuns = 3;                            // best of three processes

// One measurement in this process, which has done nothing else yet: the figures are those of a
// program that starts and loads (or saves) its data.xml, free of what earlier runs left in the heap.
double MeasureOnce(const QString& mode, const QString& root)
{
    OverrideProgramDir(root + QStringLiteral("/bin"));
    const QString path = root + QStringLiteral("/Organization/data.xml");
    const QByteArray pathBytes = path.toUtf8();
    QElapsedTimer timer;
    if (mode == QLatin1String("parse")) {
        timer.start();
        tinyxml2::XMLDocument doc;
        doc.LoadFile(pathBytes.constData());
        return timer.nsecsElapsed() / 1e6;
    }
    if (mode == QLatin1String("print")) {
        tinyxml2::XMLDocument doc;
        doc.LoadFile(pathBytes.constData());
        const QByteArray copy = (root + QStringLiteral("/plain.xml")).toUtf8();
        timer.start();
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        FILE* f = std::fopen(copy.constData(), "wb");
        std::fwrite(printer.CStr(), 1, static_cast<size_t>(printer.CStrSize() - 1), f);
        std::fclose(f);
        return timer.nsecsElapsed() / 1e6;
    }
    CDataManager* m = CDataManager::GetInstance();
    if (mode == QLatin1String("load"))
        timer.start();
    m->LoadOrgs();
    m->LoadDevices();
    m->LoadVideoChannels();
    if (mode == QLatin1String("load"))
        return timer.nsecsElapsed() / 1e6;
    timer.start();
    m->GetDeviceStore().Save();
    return timer.nsecsElapsed() / 1e6;
}

// Best of kRuns fresh processes.
double Measure(const char* mode, const QString& root)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), root});
        child.waitForFinished(-1);
        bool ok = false;
        const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "%s run failed\n", mode);
            std::exit(1);
        }
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3) {
        std::printf("%.3f\n", MeasureOnce(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
        return 0;
    }
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    const QString path = root.path() + QStringLiteral("/Organization/data.xml");
    bench::WriteFleetDataXml(path);

    const double parseMs = Measure("parse", root.path());
    const double loadMs = Measure("load", root.path());
    const double printMs = Measure("print", root.path());
    const double saveMs = Measure("save", root.path());

    std::printf("data.xml: %d devices, %d placed channels, %d groups, %.1f MB; best of %d fresh processes\n",
                kDevices, kDevices * kChannels, kGroups + 1, QFileInfo(path).size() / 1e6, kRuns);
    std::printf("  tinyxml2 parse (reference)                   %8.1f ms\n", parseMs);
    std::printf("  data manager load: groups, devices, channels %8.1f ms   %.2f x parse\n", loadMs,
                loadMs / parseMs);
    std::printf("  tinyxml2 print and plain write (reference)   %8.1f ms\n", printMs);
    std::printf("  data.xml save: print, temporary file, rename %8.1f ms   %.2f x print\n", saveMs,
                saveMs / printMs);
    std::printf(
        "  (the load reads the file twice: once for the groups, once for the devices and channels)\n");
    return 0;
}
