// The custom layout editor, the split chooser and the live tool bar: what a click does, what gets
// stored and written, which splits are refused, and the signals the split window receives.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "CMonitorToolBar.h"
#include "CPaneron.h"
#include "CSegmentationDialog.h"
#include "CSplitButton.h"
#include "CSplitCustomDialog.h"
#include "CSplitWidget.h"
#include "LibrarySettings.h"
#include "SkinTree.h"

namespace {

// Builds a SplitLayout whose paneCount is simply the number of cells given, so Layout(2, 2, {})
// yields a 2 x 2 grid with zero panes, and Layout(2, 1, {{0, 0, 2, 1}}) yields one pane.
SplitLayout Layout(int rows, int cols, const QList<SplitCell>& cells)
{
    SplitLayout l;
    l.rows = rows;
    l.cols = cols;
    l.cells = cells;
    l.paneCount = int(cells.size());
    return l;
}

// Renders the button's icon at 30 x 30 and converts it to RGB32, so that both sides of an image
// comparison share one pixel format.
QImage IconImage(const QToolButton* b)
{
    return b->icon().pixmap(QSize(30, 30)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The custom table as SplitInfo.xml holds it, or -1 when the file cannot be read back.
int StoredPanes(const QString& path, int index)
{
    // A missing or unreadable file gives -1, so a test expecting a pane count fails instead of
    // reading stale data.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Ten layouts per table; index must stay below 10. A parse result other than 1 counts as
    // unreadable.
    SplitLayout normal[10], custom[10];
    if (parseSplitInfo(f.readAll(), normal, custom) != 1)
        return -1;
    return custom[index].paneCount;
}

} // namespace

// Each test gets a fresh scratch skin tree and settings singleton, so layouts stored or written by
// one test never leak into the next.
class TstLayoutEditors : public QObject {
    Q_OBJECT
private:
    // Created in init and destroyed in cleanup; its destructor releases the library settings and
    // removes the temporary folder with SplitInfo.xml.
    std::unique_ptr<SkinTree> m_tree;
    // Valid only while m_tree lives, because the tree points the singleton at its folder.
    LibrarySettings* settings() const { return LibrarySettings::instance(); }
    QString splitInfo() const { return settings()->splitInfoPath(); }

private slots:
    // Every test starts in the dark skin with built presets and custom layout 0 as a 2 x 1 grid
    // holding one pane; checks such as row box 2, column box 1, tab text "1" and a click giving 2
    // panes rest on this start.
    void init()
    {
        m_tree = std::make_unique<SkinTree>(1);
        settings()->buildPresets();
        settings()->layout(LibrarySettings::Custom, 0) = Layout(2, 1, {{0, 0, 2, 1}});
    }
    // Resetting the tree releases the settings, so the next test's init builds new ones.
    void cleanup() { m_tree.reset(); }

    // ---- the custom layout editor ----

    void editorOpensOnTheFirstLayout_data()
    {
        // Each row gives a style number and the highlight colour expected only in the selected
        // tab's style sheet.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("colour");
        QTest::newRow("dark") << 1 << "e90202";
        QTest::newRow("white") << 2 << "2279c3";
    }
    void editorOpensOnTheFirstLayout()
    {
        QFETCH(int, style);
        QFETCH(QString, colour);
        // SetStyle rewrites Config.ini and resets the settings instance, which is why the presets
        // and custom layout 0 are set again after it.
        m_tree->SetStyle(style);
        settings()->buildPresets();
        settings()->layout(LibrarySettings::Custom, 0) = Layout(2, 1, {{0, 0, 2, 1}});
        CSegmentationDialog editor;
        QCOMPARE(editor.selected(), 0);
        QVERIFY(editor.tabs()[0]->styleSheet().contains(colour));
        QVERIFY(!editor.tabs()[1]->styleSheet().contains(colour));
        QCOMPARE(editor.rowBox()->value(), 2);
        QCOMPARE(editor.colBox()->value(), 1);
        QCOMPARE(editor.splitWidget()->grid().rows, 2);
        QCOMPARE(editor.tabs()[0]->text(), QStringLiteral("1"));
        // Tab 6 shows "16", the pane count of preset 5.
        QCOMPARE(editor.tabs()[5]->text(), QStringLiteral("16"));
        // SplitInfo.xml appears only once something is stored.
        QVERIFY(!QFile::exists(splitInfo())); // opening writes nothing
        editor.show();
        // Once the editor is shown, its OK and Cancel buttons stay hidden.
        QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("btnOk"))->isVisible());
        QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible());
    }

    void clickDrawsStoresAndWrites()
    {
        CSegmentationDialog editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        CSplitWidget* grid = editor.splitWidget();
        // Half the grid's height is the line between the two row units of the one spanning pane;
        // for a grid 300 pixels high the click lands at y 150. It splits that pane into two, which
        // shows in the tab text, the settings and the written file.
        const int cellH = int(grid->height() / 2.0);
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() / 2, cellH));
        QCOMPARE(editor.tabs()[0]->text(), QStringLiteral("2"));
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).paneCount, 2);
        QCOMPARE(StoredPanes(splitInfo(), 0), 2);
        editor.close();
        // Closing the editor does not roll back what the click stored.
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).paneCount, 2); // kept after closing
    }

    void anotherTabStoresAgain()
    {
        CSegmentationDialog editor;
        // Selecting tab 5 moves the row box from 2 to 4, which must emit valueChanged exactly
        // once.
        QSignalSpy rows(editor.rowBox(), &QSpinBox::valueChanged);
        editor.tabs()[5]->picture()->click(); // 16 panes on 4 x 4 units
        QCOMPARE(editor.selected(), 5);
        QCOMPARE(editor.rowBox()->value(), 4);
        QCOMPARE(rows.count(), 1);
        // Selecting a tab writes its layout even when nothing about it changed, so the file holds
        // preset 5 with 16 panes.
        QCOMPARE(StoredPanes(splitInfo(), 5), 16); // stored unchanged and written
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 5), presetLayout(5));
    }

    void pressOnLabelOrFrameSelects_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("label") << "label";
        QTest::newRow("frame") << "frame";
    }
    void pressOnLabelOrFrameSelects()
    {
        QFETCH(QString, part);
        CSegmentationDialog editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // "label" and "frame" are object names inside tab 3. The press lands 3 pixels from the
        // right edge at mid height and must still select that tab.
        QWidget* target = editor.tabs()[3]->findChild<QWidget*>(part);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 3, target->height() / 2));
        QCOMPARE(editor.selected(), 3);
    }

    void rowsAndColumnsReshapeTheGrid()
    {
        CSegmentationDialog editor;
        // With 3 columns, the spanning pane of column 1 stays one pane and the two new columns of
        // 2 rows each add 4 single cells: 1 + 4 = 5. Dropping to 1 row leaves one pane per column,
        // 3 in all, which is also written.
        editor.colBox()->setValue(3);
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).cols, 3);
        // The added columns come split into single cells: 1 + 2 x 2 panes.
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).paneCount, 5);
        editor.rowBox()->setValue(1);
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).paneCount, 3);
        QCOMPARE(StoredPanes(splitInfo(), 0), 3);
    }

    // A layout without panes (a file may hold one) opens as one pane to draw on.
    void emptyLayoutOpensAsOnePane()
    {
        // Zero panes shows "0" on the tab, yet a click on the middle row line still yields 2
        // panes, so the editor draws on a single pane instead.
        settings()->layout(LibrarySettings::Custom, 0) = Layout(2, 2, {});
        CSegmentationDialog editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.tabs()[0]->text(), QStringLiteral("0"));
        CSplitWidget* grid = editor.splitWidget();
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() / 4, int(grid->height() / 2.0)));
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0).paneCount, 2);
    }

    void gridWithoutPanesIsRefused()
    {
        CSegmentationDialog editor;
        const SplitLayout before = settings()->layout(LibrarySettings::Custom, 0);
        // A 3 x 3 grid with no cells, announced through sig_update as an edit would be. The editor
        // must refuse it: nothing is stored or written, and the grid and row box fall back to the
        // stored 2 rows.
        SplitGrid empty;
        empty.rows = 3;
        empty.cols = 3;
        editor.splitWidget()->setGrid(empty);
        emit editor.splitWidget()->sig_update();
        QCOMPARE(settings()->layout(LibrarySettings::Custom, 0), before);
        QVERIFY(!QFile::exists(splitInfo()));
        QCOMPARE(editor.splitWidget()->grid().rows, 2); // back to the stored layout
        QCOMPARE(editor.rowBox()->value(), 2);
    }

    // ---- the split chooser ----

    void chooserEmitsItsChoice_data()
    {
        // The table is 0 for the normal buttons (btnN) and 1 for the custom ones (btnC); the index
        // is the button's number minus one.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("index");
        QTest::newRow("btnN1") << "btnN1" << 0 << 0;
        QTest::newRow("btnN3") << "btnN3" << 0 << 2;
        QTest::newRow("btnN10") << "btnN10" << 0 << 9;
        QTest::newRow("btnC1") << "btnC1" << 1 << 0;
        QTest::newRow("btnC10") << "btnC10" << 1 << 9;
    }
    void chooserEmitsItsChoice()
    {
        QFETCH(QString, button);
        QFETCH(int, table);
        QFETCH(int, index);
        CSplitCustomDialog chooser;
        chooser.show();
        QSignalSpy chosen(&chooser, &CSplitCustomDialog::sig_btnWndSwidch);
        chooser.findChild<QToolButton*>(button)->click();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), table);
        QCOMPARE(chosen.at(0).at(1).toInt(), index);
        // The chooser hides itself once a choice is made.
        QVERIFY(chooser.isHidden());
    }

    void chooserRefusesSplitsTheWindowCannotShow_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("panes"); // of custom layout 2
        QTest::addColumn<bool>("chosen");
        QTest::newRow("fits") << 9 << 9 << true;
        QTest::newRow("more panes than the window") << 9 << 16 << false;
        QTest::newRow("no panes") << 64 << 0 << false;
        QTest::newRow("no limit") << 0 << 64 << true;
        QTest::newRow("exactly the window") << 16 << 16 << true;
    }
    void chooserRefusesSplitsTheWindowCannotShow()
    {
        QFETCH(int, limit);
        QFETCH(int, panes);
        QFETCH(bool, chosen);
        // Custom layout 2 becomes the preset with the wanted pane count, or an empty 2 x 2 layout
        // for 0 panes. The rows show that a limit of 0 allows any count and that a count equal to
        // the limit is accepted.
        const int index = panes == 0 ? -1 : presetIndexForPaneCount(panes);
        settings()->layout(LibrarySettings::Custom, 2) = index < 0 ? Layout(2, 2, {}) : presetLayout(index);
        CSplitCustomDialog chooser;
        chooser.setPaneLimit(limit);
        chooser.show();
        QToolButton* b = chooser.customButton(2);
        QCOMPARE(b->isEnabled(), chosen);
        QSignalSpy spy(&chooser, &CSplitCustomDialog::sig_btnWndSwidch);
        // Forcing the button on makes the click reach the handler, so the refusal is checked in
        // the handler itself and not only by the disabled state.
        b->setEnabled(true); // even when the button was still enabled from before
        b->click();
        QCOMPARE(spy.count(), chosen ? 1 : 0);
        QCOMPARE(chooser.isHidden(), chosen);
    }

    void chooserRedrawsCustomPreviewsWhenShown()
    {
        // Building the chooser resets the preview size from 10 x 10 to 30 x 30.
        settings()->setPreviewSize(QSize(10, 10));
        CSplitCustomDialog chooser;
        QCOMPARE(settings()->previewSize(), QSize(30, 30));
        const QImage normalBefore = IconImage(chooser.normalButton(4));
        settings()->layout(LibrarySettings::Custom, 4) = presetLayout(1);
        // Normal previews are drawn once, at construction; only custom previews are redrawn on
        // show, again at 30 x 30 with these two colours.
        settings()->layout(LibrarySettings::Normal, 4) = presetLayout(1); // not redrawn: drawn once
        settings()->setPreviewSize(QSize(12, 12));
        chooser.show();
        QCOMPARE(settings()->previewSize(), QSize(30, 30));
        const QImage expected = settings()
                                    ->drawLayoutPreview(LibrarySettings::Custom, 4, QStringLiteral("#5c6576"),
                                                        QStringLiteral("#eeeeee"))
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(IconImage(chooser.customButton(4)), expected);
        QCOMPARE(IconImage(chooser.normalButton(4)), normalBefore);
    }

    void editButtonHidesThePopupAndOpensTheEditor()
    {
        CSplitCustomDialog chooser;
        chooser.show();
        QSignalSpy chosen(&chooser, &CSplitCustomDialog::sig_btnWndSwidch);
        bool editorShown = false, chooserHidden = false;
        // The edit button opens the editor modally, so the click does not return until the editor
        // closes. This zero-time timer runs inside that modal loop: it records whether the editor
        // is up and the chooser hidden, then closes the editor so the click returns.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<CSegmentationDialog*>(QApplication::activeModalWidget());
            editorShown = editor != nullptr;
            chooserHidden = chooser.isHidden();
            if (editor)
                editor->slot_Closewindow();
        });
        chooser.editButton()->click();
        QVERIFY(editorShown);
        QVERIFY(chooserHidden);
        QCOMPARE(chosen.count(), 0);
    }

    // ---- the live tool bar ----

    void splitButtonsChangeThePage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("count");
        // Button object names paired with the page count each must emit.
        const QList<std::pair<const char*, int>> rows = {{"btnSignalFrame", 1}, {"btnFourFrame", 4},
                                                         {"btnSixFrame", 6},    {"btnEightFrame", 8},
                                                         {"btnNineFrame", 9},   {"btnSixteenFrame", 16}};
        for (const auto& [name, count] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << count;
    }
    void splitButtonsChangeThePage()
    {
        QFETCH(QString, button);
        QFETCH(int, count);
        CMonitorToolBar bar;
        bar.resize(800, 50);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy changed(&bar, &CMonitorToolBar::changePageNum);
        QToolButton* b = bar.findChild<QToolButton*>(button);
        // A real mouse click on an exposed bar; afterwards exactly the clicked button stays
        // checked.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), count);
        for (QToolButton* other : bar.findChildren<QToolButton*>())
            QCOMPARE(other->isChecked(), other == b);
    }

    void pageAndViewButtons_data()
    {
        QTest::addColumn<QString>("button");
        // Expected Btn_type_EX value carried by wndBtnClicked; -1 means that wndfullScreen is
        // expected instead, and no click signal.
        QTest::addColumn<int>("type"); // -1: full screen
        QTest::newRow("previous") << "btnPrive" << 6;
        QTest::newRow("next") << "btnNext" << 7;
        QTest::newRow("save view") << "btnSaveView" << 9;
        QTest::newRow("full screen") << "btnPVplayer" << -1;
    }
    void pageAndViewButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, type);
        CMonitorToolBar bar;
        QSignalSpy clicked(&bar, &CMonitorToolBar::wndBtnClicked);
        QSignalSpy full(&bar, &CMonitorToolBar::wndfullScreen);
        bar.findChild<QToolButton*>(button)->click();
        QCOMPARE(full.count(), type < 0 ? 1 : 0);
        QCOMPARE(clicked.count(), type < 0 ? 0 : 1);
        if (type >= 0)
            QCOMPARE(int(clicked.at(0).at(0).value<Btn_type_EX>()), type);
    }

    void tourFormHasTheMenu()
    {
        CMonitorToolBar bar;
        // The menu is attached and the live-only buttons are hidden. The More button then carries
        // a 25/36/64 menu whose actions emit changePageNum directly, without opening the chooser.
        bar.attachSplitMenu();
        bar.hideLiveButtons();
        bar.resize(800, 50);
        bar.show();
        for (const char* name : {"btnPrive", "btnNext", "btnPVplayer", "btnSaveView"})
            QVERIFY(!bar.findChild<QToolButton*>(QLatin1String(name))->isVisible());
        QMenu* menu = bar.ui().btmMoreFrame->menu();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"25", "36", "64"}));
        QSignalSpy changed(&bar, &CMonitorToolBar::changePageNum);
        bar.ui().action36->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 36);
        QVERIFY(!bar.chooser()->isVisible());
    }

    void moreOpensTheChooserAboveAndLeft()
    {
        CMonitorToolBar bar;
        bar.resize(500, 50);
        bar.move(250, 400);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy chosen(&bar, &CMonitorToolBar::sig_btnWndSwidch);
        QToolButton* more = bar.ui().btmMoreFrame;
        more->click();
        QVERIFY(bar.chooser()->isVisible());
        // The chooser opens 150 pixels left of and 250 above the More button's global position: a
        // button at global (400, 410) puts it at (250, 160).
        QCOMPARE(bar.chooser()->pos(), bar.mapToGlobal(more->pos()) - QPoint(150, 250));
        bar.chooser()->hide();
        bar.move(0, 0); // at the screen's top-left corner the pop-up stays on the screen
        more->click();
        // At the top-left corner, 250 pixels above would leave the screen, so the top edge is held
        // at the available geometry's top.
        QCOMPARE(bar.chooser()->pos().y(), bar.screen()->availableGeometry().top());
        // A custom choice passes through the bar's own signal as table 1, index 3.
        bar.chooser()->customButton(3)->click();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 1);
        QCOMPARE(chosen.at(0).at(1).toInt(), 3);
    }

    void showWndNoMarksWithoutSignals()
    {
        CMonitorToolBar bar;
        QSignalSpy changed(&bar, &CMonitorToolBar::changePageNum);
        // SetShowWndNo only marks the matching button or menu action and clears the rest; it emits
        // no page change. A count without a control, such as 2, just clears every mark.
        bar.SetShowWndNo(16);
        QVERIFY(bar.ui().btnSixteenFrame->isChecked());
        bar.SetShowWndNo(25);
        QVERIFY(!bar.ui().btnSixteenFrame->isChecked());
        QVERIFY(bar.ui().action25->isChecked());
        bar.SetShowWndNo(4);
        QVERIFY(bar.ui().btnFourFrame->isChecked());
        QVERIFY(!bar.ui().action25->isChecked());
        bar.SetShowWndNo(2); // no button: only unmarks
        QVERIFY(!bar.ui().btnFourFrame->isChecked());
        QCOMPARE(changed.count(), 0);
    }

    void addedWidgetsGoAfterSaveView()
    {
        CMonitorToolBar bar;
        auto* label = new QLabel(QStringLiteral("extra"));
        bar.addToolWidget(label);
        // Added widgets go right after btnSaveView, at index 0, and before the stretch that
        // follows them; insertToolWidget(0, ...) puts a widget at the very front instead.
        QCOMPARE(bar.boxLayout()->indexOf(bar.ui().btnSaveView), 0);
        QCOMPARE(bar.boxLayout()->indexOf(label), 1);
        QVERIFY(bar.boxLayout()->itemAt(2)->spacerItem());
        auto* first = new QLabel(QStringLiteral("first"));
        bar.insertToolWidget(0, first);
        QCOMPARE(bar.boxLayout()->indexOf(first), 0);
    }

    // The split window's own bar offers only the custom splits it can show and lays out by the choice.
    void windowTakesTheChoice()
    {
        // A pane limit of 9 reaches the bar's chooser: custom layout 4 (9 panes) stays enabled,
        // while 5 (16 panes) is disabled.
        CPaneron window(nullptr, WND_TYPE_LIVE, 9); // builds the presets into both tables
        window.resize(640, 480);
        auto* bar = window.findChild<CMonitorToolBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->chooser()->paneLimit(), 9);
        bar->chooser()->show();
        QVERIFY(bar->chooser()->customButton(4)->isEnabled());  // 9 panes
        QVERIFY(!bar->chooser()->customButton(5)->isEnabled()); // 16 panes
        QSignalSpy number(&window, &CPaneron::sig_wndNumberChanged);
        bar->ui().btnFourFrame->click();
        QCOMPARE(number.count(), 1);
        QCOMPARE(number.at(0).at(0).toInt(), 4);
        bar->chooser()->customButton(1)->click();
        QVERIFY(bar->chooser()->isHidden());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need, then runs each slot with its data
// rows between init and cleanup.
QTEST_MAIN(TstLayoutEditors)
#include "tst_layouteditors.moc"
