// Start-up with a large fleet (10,000 and 100,000 devices): from the login's OK (the data manager's
// LoadAll for the user) to the live-view device tree of page 0 built, shown and idle, beside a
// reference that does the work the user needs done with tinyxml2 and a plain QTreeWidget: one parse
// of the same data.xml, the records of every group, device and placed channel read from it, and a tree
// of the same items (groups, devices under their group, each with its text, tip and icon) shown until
// idle. Our load parses the file twice (once for the groups, once for devices and channels): that is
// our design's cost and counts against us. Our side's load also opens the other stores of the data
// folder (absent here) and the user's log tables: work the reference has no counterpart for, a few
// milliseconds. The peak resident memory of each side's process is printed beside the times.
// Usage: bench_startup [--quick]   (--quick: the fleet of 10,000 alone, two repetitions)
// Each measurement runs in a fresh process that has started Qt and done nothing else (with the same
// allocator settings on both sides, see RunMeasuredChild); the two sides
// alternate (reference, ours, reference, ...) and the figures are the median and range of the CPU
// and wall milliseconds of each side. Stage times of our side show where the time goes.
#include "TestPaths.h"
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <map>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "COrganizationswnd.h"
#include "FigureTable.h"
#include "FleetDataXml.h"
#include "Measure.h"
#include "ProgramDir.h"

namespace {

constexpr int kRepetitions = 7;      // of the fleet of 10,000
constexpr int kLargeRepetitions = 3; // of the fleet of 100,000 (each run takes seconds)
constexpr int kQuickRepetitions = 2; // --quick: the fleet of 10,000 alone (a smoke run)
constexpr double kGoalRatio = 2;     // our start-up at most twice the reference's

struct Figures {
    double cpu = 0;
    double wall = 0;
    double loadCpu = 0;  // LoadAll
    double buildCpu = 0; // the tree's constructor
    double showCpu = 0;  // show until the event loop is idle
    double peakMb = 0;   // the process's peak resident memory at the end
    int items = 0;
};

// Each side's repetitions, in milliseconds.
struct Series {
    std::vector<double> cpu, wall, loadCpu, buildCpu, showCpu, peakMb;
    int items = 0;
    void add(const Figures& f)
    {
        cpu.push_back(f.cpu * 1000);
        wall.push_back(f.wall * 1000);
        loadCpu.push_back(f.loadCpu * 1000);
        buildCpu.push_back(f.buildCpu * 1000);
        showCpu.push_back(f.showCpu * 1000);
        peakMb.push_back(f.peakMb);
        items = f.items;
    }
};

// Runs the event loop until it has nothing left to do.
void RunUntilIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    // The quit above was queued: one more pass lets what the first pass posted run too.
    QEventLoop again;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &again,
                     &QEventLoop::quit, Qt::QueuedConnection);
    again.exec();
}

int CountItems(QTreeWidgetItem* item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += CountItems(item->child(i));
    return n;
}

// An item as the live-view tree makes it: text, tip and icon.
QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const char* text, const QIcon& icon)
{
    const QString name = QString::fromUtf8(text);
    auto* item = new QTreeWidgetItem(parent, {name});
    item->setToolTip(0, name);
    item->setIcon(0, icon);
    return item;
}

void AddGroupItems(const bench::BareFleet& fleet, const ORG_INFO& group, QTreeWidgetItem* item,
                   const std::map<int, std::vector<const DEVICE_INFO*>>& devicesOf, const QIcon& groupIcon,
                   const QIcon& deviceIcon)
{
    for (const int child : group.childIds) {
        const auto found = fleet.orgs.find(child);
        if (found == fleet.orgs.end())
            continue;
        QTreeWidgetItem* childItem = NewItem(item, found->second.szOrgName, groupIcon);
        AddGroupItems(fleet, found->second, childItem, devicesOf, groupIcon, deviceIcon);
    }
    const auto devices = devicesOf.find(group.nOrgID);
    if (devices == devicesOf.end())
        return;
    for (const DEVICE_INFO* d : devices->second)
        NewItem(item, d->szDevName[0] ? d->szDevName : d->szDevIP, deviceIcon);
}

// The same tree as ours at start-up: a group item per group, a device item per device under its group
// (channel items come when a device logs in), nothing expanded, the program's own tree icons.
Figures Reference(const QString& root)
{
    const QByteArray path = (root + QStringLiteral("/Organization/data.xml")).toUtf8();
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->LoadImages();
    const QIcon* groupIcon = ctx->GetTreeIcon(0, 0);
    const QIcon* deviceIcon = ctx->GetTreeIcon(1, 1);
    if (!groupIcon || !deviceIcon) {
        std::fprintf(stderr, "the tree icons cannot be loaded\n");
        std::exit(1);
    }
    Figures f;
    bench::Stopwatch sw;
    const bench::BareFleet fleet = bench::ReadBareFleet(path);
    f.loadCpu = sw.cpu();
    std::map<int, std::vector<const DEVICE_INFO*>> devicesOf;
    for (const auto& entry : fleet.devices)
        devicesOf[entry.second->nOrgID].push_back(entry.second.get());
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    const auto rootGroup = fleet.orgs.find(0);
    if (rootGroup != fleet.orgs.end()) {
        auto* rootItem = new QTreeWidgetItem(tree, {QString::fromUtf8(rootGroup->second.szOrgName)});
        rootItem->setToolTip(0, rootItem->text(0));
        rootItem->setIcon(0, *groupIcon);
        AddGroupItems(fleet, rootGroup->second, rootItem, devicesOf, *groupIcon, *deviceIcon);
    }
    f.buildCpu = sw.cpu() - f.loadCpu;
    tree->resize(280, 860);
    tree->show();
    RunUntilIdle();
    f.cpu = sw.cpu();
    f.wall = sw.wall();
    f.showCpu = f.cpu - f.loadCpu - f.buildCpu;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        f.items += CountItems(tree->topLevelItem(i));
    return f;
}

Figures Ours(const QString& root)
{
    Q_UNUSED(root);
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strUserName = QStringLiteral("admin");
    ctx->nUserRight = 0xFFFF;
    ctx->mapChannelRight.clear();
    ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    ctx->BuildRightsMap();
    ctx->LoadImages();
    CDataManager* data = CDataManager::GetInstance();
    data->currentUserName = QStringLiteral("admin");

    Figures f;
    bench::Stopwatch sw;
    data->LoadAll();
    f.loadCpu = sw.cpu();
    auto* tree = new COrganizationswnd(0, nullptr);
    f.buildCpu = sw.cpu() - f.loadCpu;
    tree->resize(280, 860);
    tree->show();
    RunUntilIdle();
    f.cpu = sw.cpu();
    f.wall = sw.wall();
    f.showCpu = f.cpu - f.loadCpu - f.buildCpu;
    QTreeWidget* view = tree->Devicetree;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        f.items += CountItems(view->topLevelItem(i));
    return f;
}

Figures RunChild(const char* side, const QString& root)
{
    const QByteArray out = bench::RunMeasuredChild(side, root);
    Figures f;
    if (std::sscanf(out.constData(), "%lf %lf %lf %lf %lf %lf %d", &f.cpu, &f.wall, &f.loadCpu, &f.buildCpu,
                    &f.showCpu, &f.peakMb, &f.items) != 7) {
        std::fprintf(stderr, "%s run printed no figures: %s\n", side, out.constData());
        std::exit(1);
    }
    return f;
}

void Link(const QString& root, const QString& name)
{
    QFile::link((TestPaths::BinDir() + QStringLiteral("/../")) + name, root + QLatin1Char('/') + name);
}

bool RunFleet(const bench::FleetShape& shape, int repetitions)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    Link(root.path(), QStringLiteral("ResourcesBlank"));
    Link(root.path(), QStringLiteral("Language"));
    {
        QFile config(root.path() + QStringLiteral("/Organization/Config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write("[style]\nstyle=1\n");
    }
    const QString dataXml = root.path() + QStringLiteral("/Organization/data.xml");
    bench::WriteFleetDataXml(dataXml, shape);

    const std::string loadBefore = bench::LoadAverage();
    Series reference, ours;
    for (int i = 0; i < repetitions; ++i) {
        reference.add(RunChild("reference", root.path()));
        ours.add(RunChild("ours", root.path()));
    }
    const std::string loadAfter = bench::LoadAverage();

    char title[512];
    const int items = ours.items, refItems = reference.items;
    std::snprintf(
        title, sizeof title,
        "start-up to the live-view device tree: %d devices x %d channels, %d groups, data.xml %.1f MB, "
        "%d tree items (reference %d); %d interleaved repetitions in fresh processes, median [min, "
        "max] in ms; machine load %s before, %s after",
        shape.devices, shape.channels, shape.groups + 1, QFileInfo(dataXml).size() / 1e6, items, refItems,
        repetitions, loadBefore.c_str(), loadAfter.c_str());
    bench::FigureTable table(title, "%.0f");
    const auto row = [](const char* name, const std::vector<double>& ours, const std::vector<double>& ref,
                        bool judged) {
        bench::Figure f;
        f.name = name;
        f.ours = bench::spreadOf(ours);
        f.reference = bench::spreadOf(ref);
        if (judged) {
            f.goal = "ratio <= 2";
            f.state = bench::goalAtMost(f.ours.median / f.reference->median, kGoalRatio);
        }
        return f;
    };
    table.add(row("start-up, CPU ms", ours.cpu, reference.cpu, true));
    table.add(row("start-up, wall ms", ours.wall, reference.wall, true));
    table.add(row("of which the load (ours: two parses; reference: one), CPU ms", ours.loadCpu,
                  reference.loadCpu, false));
    table.add(row("of which the tree built, CPU ms", ours.buildCpu, reference.buildCpu, false));
    table.add(row("of which the tree shown until idle, CPU ms", ours.showCpu, reference.showCpu, false));
    table.add(row("peak resident memory of the process, MB", ours.peakMb, reference.peakMb, false));
    if (items != refItems)
        std::printf("the trees differ: %d items against %d\n", items, refItems);
    return table.print() && items == refItems;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3) {
        const QString side = QString::fromLocal8Bit(argv[1]);
        const QString root = QString::fromLocal8Bit(argv[2]);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        OverrideProgramDir(root + QStringLiteral("/bin"));
        QApplication app(argc, argv);
        const Figures f = side == QLatin1String("ours") ? Ours(root) : Reference(root);
        std::printf("%.6f %.6f %.6f %.6f %.6f %.1f %d\n", f.cpu, f.wall, f.loadCpu, f.buildCpu, f.showCpu,
                    bench::peakResidentMegabytes(), f.items);
        std::fflush(stdout);
        std::_Exit(0); // the figures are out; the tear-down of 10,000 devices is not part of start-up
    }
    QCoreApplication app(argc, argv);
    return bench::MeasureFleets(argc, argv, [](const bench::FleetShape& shape, bool quick) {
        if (quick)
            return RunFleet(shape, kQuickRepetitions);
        return RunFleet(shape,
                        shape.devices > bench::FleetShape().devices ? kLargeRepetitions : kRepetitions);
    });
}
