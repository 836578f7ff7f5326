// Loads and saves a large data.xml (10,000 devices with 16 channels each, every channel placed in a
// group; and 100,000 devices) and prints the figures beside a reference that does the work a user
// needs done with tinyxml2 alone:
// - load: the data manager parses the file twice (once for the groups, once for the devices and
//   channels) and makes its records; the reference parses it once and reads every group, device and
//   channel element of that one document into records of the same kinds (the second parse is our
//   design's cost and counts against us). The peak resident memory of each side's process is printed
//   beside the times;
// - save: the store prints the document and writes it through a temporary file, a flush to the disk
//   and a rename; the reference does the same with tinyxml2's printer and stdio. Each side saves
//   twice after its load and the second save is measured, as in a running program.
// Usage: bench_dataxml [--quick]   (--quick: the fleet of 10,000 alone, two repetitions)
// Each measurement runs in a fresh process that has done nothing else (the figures are those of a
// program that starts and loads or saves its data.xml), with the same allocator settings on both
// sides (RunMeasuredChild); the sides alternate (reference, ours, reference, ...) and the
// table gives the median and range of the CPU and wall milliseconds.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

#include "CDataManager.h"
#include "FigureTable.h"
#include "FleetDataXml.h"
#include "Measure.h"
#include "ProgramDir.h"

namespace {

constexpr int kRepetitions = 5;        // interleaved, of each side and each fleet
constexpr int kQuickRepetitions = 2;   // --quick: the fleet of 10,000 alone (a smoke run)
constexpr double kLoadGoalRatio = 1.5; // our load at most this many times the bare parse and reads
constexpr double kSaveGoalRatio = 1.2; // our save at most this many times the bare print and write

struct Times {
    double cpuMs = 0;
    double wallMs = 0;
    double peakMb = 0; // the process's peak resident memory, printed by the child at its end
};

Times ReferenceLoad(const QByteArray& path)
{
    bench::Stopwatch sw;
    const bench::BareFleet fleet = bench::ReadBareFleet(path);
    Times t{sw.cpu() * 1000, sw.wall() * 1000};
    if (fleet.devices.empty() || fleet.videos.empty())
        std::exit(1);
    return t;
}

void PlainSave(const tinyxml2::XMLDocument& doc, const QByteArray& target)
{
    const QByteArray temporary = target + ".tmp";
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    FILE* f = std::fopen(temporary.constData(), "wb");
    if (!f)
        std::exit(1);
    std::fwrite(printer.CStr(), 1, static_cast<size_t>(printer.CStrSize() - 1), f);
    std::fflush(f);
    fdatasync(fileno(f));
    std::fclose(f);
    std::rename(temporary.constData(), target.constData());
}

Times ReferenceSave(const QByteArray& path, const QString& root)
{
    // The process comes to the save as ours does: the records read, the document kept.
    tinyxml2::XMLDocument doc;
    const bench::BareFleet fleet = bench::ReadBareFleet(path, &doc);
    const QByteArray target = (root + QStringLiteral("/plain.xml")).toUtf8();
    PlainSave(doc, target); // see OursSave
    bench::Stopwatch sw;
    PlainSave(doc, target);
    return Times{sw.cpu() * 1000, sw.wall() * 1000};
}

Times OursLoad()
{
    CDataManager* m = CDataManager::GetInstance();
    bench::Stopwatch sw;
    m->LoadOrgs();
    m->LoadDevices();
    m->LoadVideoChannels();
    return Times{sw.cpu() * 1000, sw.wall() * 1000};
}

Times OursSave()
{
    CDataManager* m = CDataManager::GetInstance();
    m->LoadOrgs();
    m->LoadDevices();
    m->LoadVideoChannels();
    // The second save is measured: the first one's buffers come from fresh pages or from memory the
    // parses freed, whichever the allocator's history gives (a 5x spread between two processes);
    // a running program saves many times.
    m->GetDeviceStore().Save();
    bench::Stopwatch sw;
    m->GetDeviceStore().Save();
    return Times{sw.cpu() * 1000, sw.wall() * 1000};
}

Times MeasureOnce(const QString& mode, const QString& root)
{
    OverrideProgramDir(root + QStringLiteral("/bin"));
    const QByteArray path = (root + QStringLiteral("/Organization/data.xml")).toUtf8();
    if (mode == QLatin1String("reference-load"))
        return ReferenceLoad(path);
    if (mode == QLatin1String("reference-save"))
        return ReferenceSave(path, root);
    if (mode == QLatin1String("load"))
        return OursLoad();
    return OursSave();
}

Times RunChild(const char* mode, const QString& root)
{
    const QByteArray out = bench::RunMeasuredChild(mode, root);
    Times t;
    if (std::sscanf(out.constData(), "%lf %lf %lf", &t.cpuMs, &t.wallMs, &t.peakMb) != 3) {
        std::fprintf(stderr, "%s run printed no figures: %s\n", mode, out.constData());
        std::exit(1);
    }
    return t;
}

struct Series {
    std::vector<double> cpu, wall, peakMb;
    void add(const Times& t)
    {
        cpu.push_back(t.cpuMs);
        wall.push_back(t.wallMs);
        peakMb.push_back(t.peakMb);
    }
};

bench::Figure Row(const std::string& name, const std::vector<double>& ours,
                  const std::vector<double>& reference, double goalRatio)
{
    bench::Figure f;
    f.name = name;
    f.ours = bench::spreadOf(ours);
    f.reference = bench::spreadOf(reference);
    char goal[32];
    std::snprintf(goal, sizeof goal, "ratio <= %.1f", goalRatio);
    f.goal = goal;
    f.state = bench::goalAtMost(f.ours.median / f.reference->median, goalRatio);
    return f;
}

bool RunFleet(const bench::FleetShape& shape, int repetitions)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    const QString path = root.path() + QStringLiteral("/Organization/data.xml");
    bench::WriteFleetDataXml(path, shape);

    Series refLoad, ourLoad, refSave, ourSave;
    const std::string loadBefore = bench::LoadAverage();
    for (int i = 0; i < repetitions; ++i) {
        refLoad.add(RunChild("reference-load", root.path()));
        ourLoad.add(RunChild("load", root.path()));
        refSave.add(RunChild("reference-save", root.path()));
        ourSave.add(RunChild("save", root.path()));
    }
    const std::string loadAfter = bench::LoadAverage();
    char title[512];
    std::snprintf(title, sizeof title,
                  "data.xml: %d devices, %d placed channels, %d groups, %.1f MB; %d interleaved repetitions "
                  "in fresh processes, median [min, max] in ms; machine load %s before, %s after",
                  shape.devices, shape.devices * shape.channels, shape.groups + 1,
                  QFileInfo(path).size() / 1e6, repetitions, loadBefore.c_str(), loadAfter.c_str());
    bench::FigureTable table(title, "%.0f");
    table.add(Row("load (the records; ours parses twice, the reference once), CPU ms", ourLoad.cpu,
                  refLoad.cpu, kLoadGoalRatio));
    table.add(Row("load (the records; ours parses twice, the reference once), wall ms", ourLoad.wall,
                  refLoad.wall, kLoadGoalRatio));
    bench::Figure peak;
    peak.name = "load: peak resident memory of the process, MB";
    peak.ours = bench::spreadOf(ourLoad.peakMb);
    peak.reference = bench::spreadOf(refLoad.peakMb);
    table.add(peak);
    table.add(
        Row("save (print, temporary file, flush, rename), CPU ms", ourSave.cpu, refSave.cpu, kSaveGoalRatio));
    table.add(Row("save (print, temporary file, flush, rename), wall ms", ourSave.wall, refSave.wall,
                  kSaveGoalRatio));
    return table.print();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3) {
        const Times t = MeasureOnce(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        std::printf("%.3f %.3f %.1f\n", t.cpuMs, t.wallMs, bench::peakResidentMegabytes());
        std::fflush(stdout);
        std::_Exit(0); // the tear-down of the records is not part of the load
    }
    return bench::MeasureFleets(argc, argv, [](const bench::FleetShape& shape, bool quick) {
        return RunFleet(shape, quick ? kQuickRepetitions : kRepetitions);
    });
}
