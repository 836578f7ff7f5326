// The split layouts: presets, the grid form, previews, SplitInfo.xml written and read back, damaged and
// hostile files falling back to the presets without losing the file, and the library's text lookup.
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

#include "LibrarySettings.h"
#include "SafeReplace.h"

namespace {

// A program folder bin/ beside a data folder Organization/ in a temporary folder.
struct Tree {
    // QTemporaryDir removes the whole tree when the test finishes.
    QTemporaryDir dir;
    // The settings are given the bin path; the tests below expect the data folder to be found as
    // its sibling Organization.
    Tree()
    {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir(dir.path()).mkpath(QStringLiteral("Organization"));
    }
    QString bin() const { return dir.path() + QStringLiteral("/bin"); }
    QString splitInfo() const { return dir.path() + QStringLiteral("/Organization/SplitInfo.xml"); }
    void write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        // QVERIFY in a void helper fails the current test and returns from write early if the file
        // cannot be opened.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        // A missing file reads as an empty array, so a comparison cannot tell a missing file from
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Both tables hold the ten presets, with NID counting from 1. x1, y1, x2 and y2 carry top, left,
// bottom and right in that order, and every Wnd here has ID 0.
QByteArray ValidFile()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SplitInfo>";
    for (const char* table : {"NormalSplit", "CustoSplit"}) {
        xml += QByteArray("<") + table + " count=\"10\">";
        for (int i = 0; i < 10; ++i) {
            const SplitLayout l = presetLayout(i);
            xml += QStringLiteral("<Split NID=\"%1\" row=\"%2\" col=\"%3\" count=\"%4\">")
                       .arg(i + 1)
                       .arg(l.rows)
                       .arg(l.cols)
                       .arg(l.paneCount)
                       .toUtf8();
            for (const SplitCell& c : l.cells)
                xml += QStringLiteral("<Wnd ID=\"0\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>")
                           .arg(c.top)
                           .arg(c.left)
                           .arg(c.bottom)
                           .arg(c.right)
                           .toUtf8();
            xml += "</Split>";
        }
        xml += QByteArray("</") + table + ">";
    }
    return xml + "</SplitInfo>";
}

// Replaces the first occurrence of from in the valid file.
QByteArray Damaged(const QByteArray& from, const QByteArray& to)
{
    QByteArray xml = ValidFile();
    // indexOf finds the first match, which lies in NormalSplit because that table is written
    // first; every damage below therefore hits the normal table.
    const int at = xml.indexOf(from);
    // Stops a debug build if a pattern is absent from the valid file, which would otherwise give
    // an undamaged file.
    Q_ASSERT(at >= 0);
    return xml.replace(at, from.size(), to);
}

// Checks all ten indexes of both tables against the presets; only operator== is used, negated.
bool TablesArePresets(LibrarySettings& s)
{
    for (int i = 0; i < 10; ++i)
        if (!(s.layout(LibrarySettings::Normal, i) == presetLayout(i)) ||
            !(s.layout(LibrarySettings::Custom, i) == presetLayout(i)))
            return false;
    return true;
}

// The pixels of a preview that differ from the fill colour.
int LinePixels(const QImage& image, QRgb fill, QRect area)
{
    int n = 0;
    // QRect bottom() and right() are inclusive, so the loops use <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) != fill;
    return n;
}

} // namespace

class TestSplitLayouts : public QObject {
    Q_OBJECT

private slots:
    void presetsTileTheirGrid_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("panes");
        QTest::addColumn<int>("grid");
        // Pane counts and grid sides by preset index: index 2 has 6 panes on a 6 x 6 grid, and
        // index 3 has 8 panes on a 4 x 4 grid.
        const int panes[10] = {1, 4, 6, 8, 9, 16, 25, 36, 49, 64};
        const int grid[10] = {6, 6, 6, 4, 6, 4, 5, 6, 7, 8};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("%d panes", panes[i]) << i << panes[i] << grid[i];
    }
    void presetsTileTheirGrid()
    {
        QFETCH(int, index);
        QFETCH(int, panes);
        QFETCH(int, grid);
        const SplitLayout l = presetLayout(index);
        QVERIFY(l.IsValid());
        QCOMPARE(l.paneCount, panes);
        QCOMPARE(l.rows, grid);
        QCOMPARE(l.cols, grid);
        // The pane count maps back to the same preset index.
        QCOMPARE(presetIndexForPaneCount(panes), index);
        // Every grid unit is covered by exactly one cell.
        QVector<int> cover(grid * grid, 0);
        for (const SplitCell& c : l.cells)
            for (int r = c.top; r < c.bottom; ++r)
                for (int k = c.left; k < c.right; ++k)
                    ++cover[r * grid + k];
        QCOMPARE(cover, QVector<int>(grid * grid, 1));
        // The grid form gives the same cells back in the same order.
        SplitGrid g;
        layoutToGrid(l, g);
        SplitLayout back;
        gridToLayout(g, back);
        // The round trip must give the same cells in the same order, since equality compares the
        // cell lists exactly.
        QCOMPARE(back, l);
    }

    void sixPaneLayoutHasOneLargePane()
    {
        const SplitLayout l = presetLayout(2);
        // Preset index 2 puts a 4 x 4 pane at the top left of its 6 x 6 grid, and index 3 a 3 x 3
        // pane on its 4 x 4 grid.
        QCOMPARE(l.cells.at(0), (SplitCell{0, 0, 4, 4}));
        QCOMPARE(presetLayout(3).cells.at(0), (SplitCell{0, 0, 3, 3}));
        // Five panes have no preset, giving -1, and index 10, past the last preset, gives a layout
        // with no cells.
        QCOMPARE(presetIndexForPaneCount(5), -1);
        QVERIFY(presetLayout(10).cells.isEmpty());
    }

    void gridKeepsAnIrregularLayout()
    {
        // Two tall panes left, a wide one top right, two small ones below it.
        SplitLayout l;
        l.rows = 4;
        l.cols = 4;
        l.cells = {{0, 0, 4, 1}, {0, 1, 4, 2}, {0, 2, 2, 4}, {2, 2, 4, 3}, {2, 3, 4, 4}};
        l.paneCount = 5;
        SplitGrid g;
        layoutToGrid(l, g);
        // Mark column 4 is grid column 2, where the line between the second tall pane and the wide
        // pane meets the top border.
        QCOMPARE(g.marks[0][4], 2); // a corner where lines meet
        QCOMPARE(g.marks[1][2], 1); // the middle of a vertical edge
        QCOMPARE(g.marks[1][1], 0); // a cell centre
        // The top border runs from mark column 0 to 8 (2 * 4 columns) and is complete.
        QVERIFY(isLineComplete(g, 0, 0, 0, 8));
        // Mark row 4 is grid row 2; the two tall panes cover it from column 0 to 2, so no line
        // runs there.
        QVERIFY(!isLineComplete(g, 4, 0, 4, 4)); // no line across the two tall panes
        SplitLayout back;
        gridToLayout(g, back);
        QCOMPARE(back, l);
    }

    void previewDrawsOnlyInnerLines()
    {
        Tree tree;
        LibrarySettings s(tree.bin());
        s.buildPresets();
        // Until a preview size is set, the preview comes back null.
        QVERIFY(s.drawLayoutPreview(0, 0, QStringLiteral("#000000"), QStringLiteral("#ffffff")).isNull());
        s.setPreviewSize(QSize(30, 30));
        const QRgb fill = qRgb(0, 0, 0);
        const QImage one =
            s.drawLayoutPreview(0, 0, QStringLiteral("#000000"), QStringLiteral("#ffffff")).toImage();
        QCOMPARE(one.size(), QSize(30, 30));
        // A one-pane layout has no inner lines and no border is drawn, so every pixel keeps the
        // fill colour.
        QCOMPARE(LinePixels(one, fill, one.rect()), 0);
        const QImage four =
            s.drawLayoutPreview(0, 1, QStringLiteral("#000000"), QStringLiteral("#ffffff")).toImage();
        // Index 1 is the four-pane preset, whose lines are drawn at 15 of the 30 pixels across its
        // full length.
        QCOMPARE(LinePixels(four, fill, QRect(15, 0, 1, 30)), 30); // the vertical middle line
        QCOMPARE(LinePixels(four, fill, QRect(0, 15, 30, 1)), 30); // the horizontal one
        // The 14 x 14 top-left quarter holds no line pixels, which shows the border is not drawn.
        QCOMPARE(LinePixels(four, fill, QRect(0, 0, 14, 14)), 0);
    }

    void withoutAFileBothTablesHoldThePresets()
    {
        Tree tree;
        LibrarySettings s(tree.bin());
        QCOMPARE(s.splitInfoPath(), tree.splitInfo());
        // Loading with no file returns 0 and leaves the tables to buildPresets.
        QCOMPARE(loadSplitInfo(s), 0);
        s.buildPresets();
        QVERIFY(TablesArePresets(s));
        // The six-pane preset shows the normal table holds presets in index order.
        QCOMPARE(s.layout(LibrarySettings::Normal, 2).paneCount, 6);
        QCOMPARE(s.layout(LibrarySettings::Normal, 2).cells.at(0), (SplitCell{0, 0, 4, 4}));
        QVERIFY(!QFile::exists(tree.splitInfo())); // presets are never written on their own
    }

    void savedLayoutsReadBack()
    {
        Tree tree;
        {
            LibrarySettings s(tree.bin());
            s.buildPresets();
            SplitLayout& custom = s.layout(LibrarySettings::Custom, 3);
            custom.rows = 3;
            custom.cols = 2;
            custom.cells = {{0, 0, 2, 2}, {2, 0, 3, 1}, {2, 1, 3, 2}};
            custom.paneCount = 3;
            // A custom layout with 0 panes and no cells must survive the round trip as 0 panes.
            s.layout(LibrarySettings::Custom, 4) = SplitLayout{2, 2, 0, {}}; // an emptied custom layout
            QVERIFY(saveSplitInfo(s));
        }
        const QByteArray bytes = tree.read(tree.splitInfo());
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QVERIFY(bytes.contains("<NormalSplit count=\"10\">"));
        // Saved cells are numbered by their position: the second cell, {2, 0, 3, 1}, gets ID 1.
        QVERIFY(bytes.contains("<Wnd ID=\"1\" x1=\"2\" y1=\"0\" x2=\"3\" y2=\"1\"/>"));
        // A single file in the data folder means the save left no temporary file behind.
        QVERIFY(QDir(tree.dir.path() + QStringLiteral("/Organization")).entryList(QDir::Files).size() == 1);

        LibrarySettings again(tree.bin());
        // A successful load returns 1, and the refused flag stays clear.
        QCOMPARE(loadSplitInfo(again), 1);
        again.buildPresets();
        QCOMPARE(again.layout(LibrarySettings::Custom, 3).cells,
                 (QList<SplitCell>{{0, 0, 2, 2}, {2, 0, 3, 1}, {2, 1, 3, 2}}));
        QCOMPARE(again.layout(LibrarySettings::Custom, 4).paneCount, 0);
        // Layouts left at their presets are saved and read back unchanged.
        QCOMPARE(again.layout(LibrarySettings::Normal, 9), presetLayout(9));
        QVERIFY(!again.splitInfoRefused());
    }

    // SplitInfo.xml is written as every store of the data folder: a full disk fails the save and leaves
    // the file as it was; what a killed save leaves (its temporary file's name, caught from a real save)
    // goes with the next save while the operator's copy beside it stays; the file is its owner's alone,
    // and a link at its name leads the save to the file it names.
    void savedAsEveryStore()
    {
        Tree tree;
        const QString folder = tree.dir.path() + QStringLiteral("/Organization");
        LibrarySettings s(tree.bin());
        s.buildPresets();
        QVERIFY(saveSplitInfo(s));
        const QByteArray saved = tree.read(tree.splitInfo());
        QVERIFY(!saved.isEmpty());
        s.layout(LibrarySettings::Custom, 4) = SplitLayout{2, 2, 0, {}};
        QStringList during;
        // The hook sees each path being written and returns an errno: 0 lets the write go on,
        // ENOSPC fails it. It fires only for SplitInfo.xml and records the folder listing while
        // the temporary file still exists.
        SetWriteFaultForTests([&](const QString& written) {
            if (written != tree.splitInfo())
                return 0;
            during = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            return ENOSPC;
        });
        const bool failed = !saveSplitInfo(s);
        // The hook is cleared before any check can return early, so it cannot affect later saves.
        SetWriteFaultForTests({});
        QVERIFY(failed);
        QCOMPARE(tree.read(tree.splitInfo()), saved);
        // After the failed save only SplitInfo.xml is left, so the temporary file was removed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"SplitInfo.xml"});
        during.removeOne(QStringLiteral("SplitInfo.xml"));
        // Exactly one other file existed during the save, its temporary file, whose name starts
        // with the prefix checked next.
        QCOMPARE(during.size(), 1);
        QVERIFY2(during.first().startsWith(QStringLiteral(".SplitInfo.xml.zorvik-save-")),
                 qPrintable(during.first()));

        // Writing foreign bytes under the temporary name simulates a killed save; the next save
        // must remove it and leave SplitInfo.xml.backup alone.
        tree.write(folder + QLatin1Char('/') + during.first(), "left by a killed save");
        tree.write(tree.splitInfo() + QStringLiteral(".backup"), "the operator's");
        QVERIFY(saveSplitInfo(s));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"SplitInfo.xml", "SplitInfo.xml.backup"}));
        QCOMPARE(tree.read(tree.splitInfo() + QStringLiteral(".backup")), QByteArray("the operator's"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(tree.splitInfo()).constData(), &st), 0);
        // The saved file carries permission bits 0600: read and write for its owner only.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        LibrarySettings again(tree.bin());
        QCOMPARE(loadSplitInfo(again), 1);
        again.buildPresets();
        QCOMPARE(again.layout(LibrarySettings::Custom, 4).paneCount, 0);

        // SplitInfo.xml kept elsewhere through a link: the save lands there and the link stays.
        const QString elsewhere = tree.dir.path() + QStringLiteral("/SplitInfo-elsewhere.xml");
        // Moves the file elsewhere and puts a symbolic link at its old name.
        QVERIFY(QFile::rename(tree.splitInfo(), elsewhere));
        QVERIFY(QFile::link(elsewhere, tree.splitInfo()));
        QVERIFY(saveSplitInfo(s));
        // After the save the link still points to the same target, and both names read the same
        // bytes.
        QCOMPARE(QFileInfo(tree.splitInfo()).symLinkTarget(), elsewhere);
        QCOMPARE(tree.read(elsewhere), tree.read(tree.splitInfo()));
    }

    void damagedFilesFallBackToThePresets_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        // Results as the rows show: 0 for content that cannot be parsed or lacks a table, -201 for
        // a wrong root element, -401 for a missing attribute, and -402 for values out of range.
        QTest::newRow("not XML") << QByteArray("\x01\x02garbage") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("cut short") << ValidFile().left(ValidFile().size() / 2) << 0;
        QTest::newRow("no root") << QByteArray("<Other><NormalSplit/></Other>") << -201;
        QTest::newRow("no custom table")
            << Damaged("CustoSplit count=\"10\"", "Other count=\"10\"").replace("</CustoSplit>", "</Other>")
            << 0;
        QTest::newRow("no normal table")
            << Damaged("NormalSplit count=\"10\"", "Other count=\"10\"").replace("</NormalSplit>", "</Other>")
            << 0;
        // The first " y2=\"6\"/>" belongs to the one-pane preset of the normal table.
        QTest::newRow("Wnd without y2") << Damaged(" y2=\"6\"/>", "/>") << -401;
        QTest::newRow("Split without NID") << Damaged("NID=\"1\" ", "") << -401;
        QTest::newRow("NID 0") << Damaged("NID=\"1\"", "NID=\"0\"") << -402;
        QTest::newRow("NID 11") << Damaged("NID=\"1\"", "NID=\"11\"") << -402;
        QTest::newRow("NID huge") << Damaged("NID=\"1\"", "NID=\"99999999999999999999\"") << -402;
        QTest::newRow("0 rows") << Damaged("row=\"6\"", "row=\"0\"") << -402;
        QTest::newRow("0 columns") << Damaged("col=\"6\"", "col=\"0\"") << -402;
        QTest::newRow("9 rows") << Damaged("row=\"6\"", "row=\"9\"") << -402;
        // "count=\"1\">" does not match the table's count="10">, so the first match is the
        // one-pane Split, which then claims two panes with one cell.
        QTest::newRow("fewer cells than panes") << Damaged("count=\"1\">", "count=\"2\">") << -402;
        QTest::newRow("cell outside the grid") << Damaged("x2=\"6\"", "x2=\"60\"") << -402;
        QTest::newRow("negative cell") << Damaged("x1=\"0\"", "x1=\"-3\"") << -402;
        // Renaming NID 5 to 4 leaves index 4 of the normal table missing and index 3 given twice.
        QTest::newRow("normal layout left out") << Damaged("NID=\"5\"", "NID=\"4\"") << -402;
        QByteArray many = ValidFile();
        // QByteArray::replace changes every occurrence, so each one-pane cell is repeated 200
        // times.
        many.replace("<Wnd ID=\"0\" x1=\"0\" y1=\"0\" x2=\"6\" y2=\"6\"/>",
                     QByteArray("<Wnd ID=\"0\" x1=\"0\" y1=\"0\" x2=\"6\" y2=\"6\"/>").repeated(200));
        QTest::newRow("thousands of cells") << many << -402;
    }
    void damagedFilesFallBackToThePresets()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        Tree tree;
        tree.write(tree.splitInfo(), file);
        LibrarySettings s(tree.bin());
        // Each damaged file gives its expected code, sets the refused flag, and leaves the tables
        // to buildPresets.
        QCOMPARE(loadSplitInfo(s), result);
        QVERIFY(s.splitInfoRefused());
        s.buildPresets();
        QVERIFY(TablesArePresets(s));
        QCOMPARE(tree.read(tree.splitInfo()), file); // loading never writes

        // The next save keeps the refused file beside the new one; a file kept before stays.
        tree.write(tree.splitInfo() + QStringLiteral(".damaged"), "kept before");
        // The save keeps the refused file under the next free name, .damaged2, because .damaged is
        // already taken, and leaves that file as it was.
        QVERIFY(saveSplitInfo(s));
        QCOMPARE(tree.read(tree.splitInfo() + QStringLiteral(".damaged")), QByteArray("kept before"));
        QCOMPARE(tree.read(tree.splitInfo() + QStringLiteral(".damaged2")), file);
        LibrarySettings again(tree.bin());
        // The newly written file loads cleanly, so the refused flag clears.
        QCOMPARE(loadSplitInfo(again), 1);
        QVERIFY(!again.splitInfoRefused());
    }

    void aRefusedFileLeavesLoadedTablesAlone()
    {
        Tree tree;
        LibrarySettings s(tree.bin());
        s.buildPresets();
        // Changes the first custom layout in memory before a damaged file is loaded.
        s.layout(LibrarySettings::Custom, 0).cells[0].bottom = 3;
        s.layout(LibrarySettings::Custom, 0).rows = 3;
        const SplitLayout kept = s.layout(LibrarySettings::Custom, 0);
        tree.write(tree.splitInfo(), Damaged("NID=\"10\"", "NID=\"12\""));
        // NID 12 in the first table is out of range, so the file is refused with -402 and the
        // changed custom layout stays as it was.
        QCOMPARE(loadSplitInfo(s), -402);
        QCOMPARE(s.layout(LibrarySettings::Custom, 0), kept);
    }

    void noDataFolderNoFile()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        LibrarySettings s(dir.path() + QStringLiteral("/bin"));
        // Without an Organization folder beside bin there is no data folder, and saving fails
        // instead of writing elsewhere.
        QVERIFY(s.dataFolder().isEmpty());
        s.buildPresets();
        QVERIFY(TablesArePresets(s));
        QVERIFY(!saveSplitInfo(s)); // never a file at the root of the file system
    }

    void textLookup()
    {
        Tree tree;
        LibrarySettings s(tree.bin());
        // Without a language file, langText returns the key itself.
        QCOMPARE(s.langText(QStringLiteral("Paneron.Zoom")), QStringLiteral("Paneron.Zoom"));
        const QString first = tree.dir.path() + QStringLiteral("/first.ini");
        const QString second = tree.dir.path() + QStringLiteral("/second.ini");
        tree.write(first, "[String]\nParaneron.Other=x\nPaneron.Snapshot=Schnappschuss\nPaneron.Empty=\n");
        tree.write(second, "[String]\nPaneron.Snapshot=Second\nPaneron.Zoom=Zoomen\n");
        s.setLanguageFile(first);
        // A key found in the file returns its text; a missing key or an empty value returns the
        // key.
        QCOMPARE(s.langText(QStringLiteral("Paneron.Snapshot")), QStringLiteral("Schnappschuss"));
        QCOMPARE(s.langText(QStringLiteral("Paneron.Zoom")), QStringLiteral("Paneron.Zoom"));
        QCOMPARE(s.langText(QStringLiteral("Paneron.Empty")), QStringLiteral("Paneron.Empty"));
        s.setLanguageFile(second); // later calls are ignored
        QCOMPARE(s.langText(QStringLiteral("Paneron.Snapshot")), QStringLiteral("Schnappschuss"));
    }

    void styleFromConfig_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("skin");
        // Style 1 selects ResourcesBlank and style 2 ResourcesWhite; any other style or no config
        // gives style 0 and the root itself as the skin folder.
        QTest::newRow("dark") << QByteArray("[style]\nstyle=1\n") << 1 << QStringLiteral("ResourcesBlank");
        QTest::newRow("white") << QByteArray("[style]\nstyle=2\n") << 2 << QStringLiteral("ResourcesWhite");
        QTest::newRow("other") << QByteArray("[style]\nstyle=7\n") << 0 << QString();
        QTest::newRow("none") << QByteArray() << 0 << QString();
    }
    void styleFromConfig()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, style);
        QFETCH(QString, skin);
        Tree tree;
        QDir(tree.dir.path()).mkpath(QStringLiteral("ResourcesBlank/Qss"));
        QDir(tree.dir.path()).mkpath(QStringLiteral("ResourcesWhite/Qss"));
        tree.write(tree.dir.path() + QStringLiteral("/ResourcesBlank/Qss/dialogsheet.qss"),
                   "a{b:url(.*?/x.png)}");
        if (!config.isEmpty())
            tree.write(tree.dir.path() + QStringLiteral("/Organization/Config.ini"), config);
        LibrarySettings s(tree.bin());
        QCOMPARE(s.styleNumber(), style);
        const QString root = QDir(tree.dir.path()).absolutePath();
        QCOMPARE(s.skinFolder(), skin.isEmpty() ? root : root + QLatin1Char('/') + skin);
        if (style == 1)
            QCOMPARE(s.styleSheet(QStringLiteral("dialogsheet.qss")),
                     QStringLiteral("a{b:url(") + root + QStringLiteral("/ResourcesBlank/x.png)}"));
    }

    void pictureStrip()
    {
        QTemporaryDir dir;
        QImage strip(40, 10, QImage::Format_RGB32);
        // Four 10-pixel-wide frames side by side, frame i filled with red i * 60.
        for (int i = 0; i < 4; ++i)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y)
                    strip.setPixel(i * 10 + x, y, qRgb(i * 60, 0, 0));
        const QString path = dir.path() + QStringLiteral("/strip.png");
        QVERIFY(strip.save(path));
        // Takes frame 2 of 4, so the red value is 2 * 60 = 120.
        const QImage third = pictureStripFrame(path, 4, 2).toImage();
        QCOMPARE(third.size(), QSize(10, 10));
        QCOMPARE(qRed(third.pixel(5, 5)), 120);
        // A frame count of 0 or an empty path gives a null result.
        QVERIFY(pictureStripFrame(path, 0, 0).isNull());
        QVERIFY(pictureStripFrame(QString(), 4, 0).isNull());
    }
};

// Unlike the grid tests, this one creates a GUI application, which the preview and frame drawing
// here run under.
QTEST_MAIN(TestSplitLayouts)
#include "tst_splitlayouts.moc"
