// Start-up with a large fleet: from the login's OK (the data manager's LoadAll for the user) to the
// live-view device tree of page 0 built, shown and idle, beside two bare tinyxml2 parses of the same
// data.xml (the load reads the file twice: once for the groups, once for devices and channels).
// Each measurement runs in a fresh process that has started Qt and done nothing else; the two sides
// alternate (reference, ours, reference, ...) and the figures are the median and range of the CPU
// and wall seconds of each side. Stage times of our side show where the time goes.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "COrganizationswnd.h"
#include "FleetDataXml.h"
#include "Measure.h"
#include "ProgramDir.h"

namespace {

constexpr int kRepetitions = 7;

struct Figures {
    double cpu = 0;
    double wall = 0;
    double loadCpu = 0;  // LoadAll
    double buildCpu = 0; // the tree's constructor
    double showCpu = 0;  // show until the event loop is idle
    int items = 0;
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

Figures Reference(const QString& root)
{
    const QByteArray path = (root + QStringLiteral("/Organization/data.xml")).toUtf8();
    Figures f;
    bench::Stopwatch sw;
    for (int i = 0; i < 2; ++i) {
        tinyxml2::XMLDocument doc;
        if (doc.LoadFile(path.constData()) != tinyxml2::XML_SUCCESS) {
            std::fprintf(stderr, "reference parse failed\n");
            std::exit(1);
        }
        f.items += doc.FirstChildElement() ? 1 : 0;
    }
    f.cpu = sw.cpu();
    f.wall = sw.wall();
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
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(side), root});
    child.waitForFinished(-1);
    Figures f;
    const QByteArray out = child.readAllStandardOutput();
    if (std::sscanf(out.constData(), "%lf %lf %lf %lf %lf %d", &f.cpu, &f.wall, &f.loadCpu, &f.buildCpu,
                    &f.showCpu, &f.items) != 6) {
        std::fprintf(stderr, "%s run failed: %s\n%s\n", side, out.constData(),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    return f;
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void Link(const QString& root, const QString& name)
{
    QFile::link(QStringLiteral(ZORVIK_BIN_DIR "/../") + name, root + QLatin1Char('/') + name);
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
        std::printf("%.6f %.6f %.6f %.6f %.6f %d\n", f.cpu, f.wall, f.loadCpu, f.buildCpu, f.showCpu,
                    f.items);
        std::fflush(stdout);
        std::_Exit(0); // the figures are out; the tear-down of 10,000 devices is not part of start-up
    }
    QCoreApplication app(argc, argv);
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
    bench::WriteFleetDataXml(dataXml);
    const bench::FleetShape shape;

    const QString loadBefore = LoadAverage();
    std::vector<double> refCpu, refWall, ourCpu, ourWall, loadCpu, buildCpu, showCpu;
    int items = 0;
    for (int i = 0; i < kRepetitions; ++i) {
        const Figures r = RunChild("reference", root.path());
        refCpu.push_back(r.cpu);
        refWall.push_back(r.wall);
        const Figures o = RunChild("ours", root.path());
        ourCpu.push_back(o.cpu);
        ourWall.push_back(o.wall);
        loadCpu.push_back(o.loadCpu);
        buildCpu.push_back(o.buildCpu);
        showCpu.push_back(o.showCpu);
        items = o.items;
    }
    const QString loadAfter = LoadAverage();

    const auto ms = [](std::vector<double> v) {
        for (double& x : v)
            x *= 1000;
        return bench::formatSpread(bench::spreadOf(v), "%.0f");
    };
    const double ratioCpu = bench::spreadOf(ourCpu).median / bench::spreadOf(refCpu).median;
    const double ratioWall = bench::spreadOf(ourWall).median / bench::spreadOf(refWall).median;
    std::printf(
        "start-up to the live-view device tree: %d devices x %d channels, %d groups, data.xml %.1f MB\n",
        shape.devices, shape.channels, shape.groups + 1, QFileInfo(dataXml).size() / 1e6);
    std::printf("%d interleaved repetitions, each in a fresh process; median [min, max] in ms\n",
                kRepetitions);
    std::printf("machine load (1/5/15 min): %s before, %s after\n", qPrintable(loadBefore),
                qPrintable(loadAfter));
    std::printf("  reference: two tinyxml2 parses      CPU %-22s wall %s\n", ms(refCpu).c_str(),
                ms(refWall).c_str());
    std::printf("  ours: LoadAll + tree shown and idle CPU %-22s wall %s\n", ms(ourCpu).c_str(),
                ms(ourWall).c_str());
    std::printf("    LoadAll                           CPU %s\n", ms(loadCpu).c_str());
    std::printf("    tree built (constructor)          CPU %s\n", ms(buildCpu).c_str());
    std::printf("    shown until idle                  CPU %s\n", ms(showCpu).c_str());
    std::printf("  tree items: %d\n", items);
    std::printf("  ratio of medians: CPU %.2f x, wall %.2f x (goal: at most 2 x)\n", ratioCpu, ratioWall);
    return 0;
}
