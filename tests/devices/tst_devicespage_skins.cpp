// The device list page on a real X server (Xvfb) in both skins, under the program's own style sheet,
// with a few devices, one of them logged in to devsim: the tool bar's drawn icons, the counters, the
// state dots of online and offline rows and the row buttons must show, whole and apart; and the export
// and import dialogs come up at their size with their controls inside. The screenshots are saved
// beside the test binary (devicespage_<skin>.png, devicespage_<dialog>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CCheckBoxHeaderView.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CDeviceImportProgress.h"
#include "CDevicesWidget.h"
#include "CFileLineEdit.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "DevicesFixture.h"
#include "FileChooser.h"
#include "LanguageTree.h"
#include "LiveDevsim.h"
#include "ModalDriver.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.cam]\ntype=ipc\nanalog=1\ndigital=0\naudio=0\n"
                           "main=352x288\nsub=176x144\n";

// The page's colours of each skin's devicessheet.qss: the tool bar panel.
struct PageSkin {
    int style;
    const char* name;
    QRgb toolBar;
    QRgb online;
    QRgb offline;
};
const PageSkin kPageSkins[] = {
    {1, "dark", qRgb(0x2b, 0x2d, 0x31), qRgb(0x3e, 0xcf, 0x5a), qRgb(0x8a, 0x8f, 0x98)},
    {2, "light", qRgb(0xf4, 0xf5, 0xf7), qRgb(0x1f, 0x9d, 0x3a), qRgb(0x9a, 0xa0, 0xa6)},
};

QRect CellRect(const CDevicesWidget& page, int row, int column)
{
    CPortTable* table = page.ui.tableAll;
    const QRect cell = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(&page, cell.topLeft()), cell.size());
}

// The width in pixels of the text of a cell that begins with a dot (the state column): from the first
// column of ink after the dot's to the last column of ink. A column holds ink when one of its pixels is
// far from the colour behind it.
int DrawnTextWidth(const QImage& shot, const QRect& cell)
{
    const QRgb behind = shot.pixel(cell.right() - 1, cell.center().y());
    const auto ink = [&](int x) {
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            if (Distance(shot.pixel(x, y), behind) > 90)
                return true;
        return false;
    };
    int x = cell.left() + 1;
    while (x < cell.right() && !ink(x)) // before the dot
        ++x;
    while (x < cell.right() && ink(x)) // the dot
        ++x;
    while (x < cell.right() && !ink(x)) // between the dot and the text
        ++x;
    const int first = x;
    int last = -1;
    for (; x < cell.right(); ++x)
        if (ink(x))
            last = x;
    return last < 0 ? 0 : last - first + 1;
}

// The same width of the whole text drawn alone in the font, dark on light.
int WholeTextWidth(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage picture(metrics.horizontalAdvance(text) + 20, metrics.height() + 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(10, 2 + metrics.ascent(), text);
    }
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (Distance(picture.pixel(x, y), qRgb(255, 255, 255)) > 90) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The file of the import chooser's folder: as many bytes as the size the operator read cut.
constexpr int kListBytes = 83;

// The width from the first to the last column of the cell holding a pixel unlike what is behind it
// (the cell's top left corner).
int InkWidth(const QImage& shot, const QRect& cell)
{
    const QRgb behind = shot.pixel(cell.left() + 1, cell.top() + 1);
    int first = -1, last = -1;
    for (int x = cell.left() + 1; x < cell.right(); ++x)
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            if (Distance(shot.pixel(x, y), behind) > 90) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// What the chooser's details list shows cut (elided): each place beside the list that its column
// cannot hold, each header after the name narrower than it asks for, and each cell after the name
// whose text is drawn narrower than the whole text, as "place: text", "header column" or
// "column: text". *sizeText gets the size cell of list.xml. Empty when every one shows whole
// and the types have come (a cell still empty counts as cut).
QStringList CutColumns(const QImage& shot, QWidget* chooser, QTreeView* details, QString* sizeText)
{
    QStringList cut;
    if (!details || !details->isVisible())
        return {QStringLiteral("no details list")};
    // A window that grew shows black where it is not painted yet.
    if (shot.isNull() || shot.pixel(shot.width() - 3, shot.height() / 2) == qRgb(0, 0, 0))
        return {QStringLiteral("not painted yet")};
    // The places beside the list.
    if (auto* places = chooser->findChild<QAbstractItemView*>(QStringLiteral("sidebar"))) {
        const QAbstractItemModel* model = places->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex place = model->index(r, 0);
            const QRect area =
                places->visualRect(place).translated(places->viewport()->mapTo(chooser, QPoint()));
            const QRect shown = area.intersected(RectIn(places->viewport(), chooser));
            if (shown.width() < area.width() || places->sizeHintForIndex(place).width() > shown.width())
                cut << QStringLiteral("place: %1").arg(place.data().toString());
        }
    }
    QHeaderView* header = details->header();
    const QAbstractItemModel* rows = details->model();
    const QModelIndex root = details->rootIndex();
    for (int c = 1; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString title = rows->headerData(c, Qt::Horizontal).toString();
        if (header->sectionSize(c) < header->sectionSizeHint(c))
            cut << QStringLiteral("header %1").arg(title);
        for (int r = 0; r < rows->rowCount(root); ++r) {
            const QModelIndex cell = rows->index(r, c, root);
            const QString text = cell.data().toString();
            const bool folder = rows->hasChildren(rows->index(r, 0, root));
            if (c == 1 && rows->index(r, 0, root).data().toString() == QLatin1String("list.xml"))
                *sizeText = text;
            if (text.isEmpty()) {
                if (!(c == 1 && folder))
                    cut << QStringLiteral("%1: (nothing yet)").arg(title);
                continue;
            }
            // Only what the list shows: a cell partly under its right edge is cut too.
            const QRect area =
                details->visualRect(cell).translated(details->viewport()->mapTo(chooser, QPoint()));
            const QRect shown = area.intersected(RectIn(details->viewport(), chooser));
            if (shown.width() < area.width() ||
                InkWidth(shot, shown) + 2 < WholeTextWidth(text, details->font()))
                cut << QStringLiteral("%1: %2").arg(title, text);
        }
    }
    return cut;
}

} // namespace

class TstDevicesPageSkins : public QObject {
    Q_OBJECT
private slots:
    void pageInBothSkins_data() { AddSkinRows(); }
    void pageInBothSkins()
    {
        QFETCH(int, skinIndex);
        const PageSkin& skin = kPageSkins[skinIndex];
        DevicesFixture fx(skin.style, true);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());

        LiveDevsim live;
        const QString failed = live.start(kFleet, QStringLiteral("cam"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const auto logout = qScopeGuard([&live] { live.logout(); });

        const int hall = DevicesFixture::AddGroup("Hall");
        DevicesFixture::Spec cam;
        cam.address = "127.0.0.1";
        cam.port = live.sim.port(QStringLiteral("cam"));
        cam.name = "Devsim camera";
        cam.type = 2;
        cam.group = hall;
        const int online = DevicesFixture::AddDevice(cam);
        // The device as the login module leaves it after its login to devsim.
        DevicesFixture::SetLogin(online, live.login, 11);
        DevicesFixture::Spec gate;
        gate.address = "10.0.0.2";
        gate.name = "Gate NVR";
        gate.type = 4;
        gate.mac = "00:11:22:33:44:55";
        const int offline = DevicesFixture::AddDevice(gate);
        DevicesFixture::SetLogin(offline, 0, 3);
        DevicesFixture::AddDevice("cam.example.org", hall);

        CDevicesWidget page;
        page.resize(1280, 480);
        page.move(20, 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTest::qWait(200);
        const QImage shot = page.grab().toImage();
        shot.save(ShotPath(QStringLiteral("devicespage_%1").arg(QLatin1String(skin.name))));

        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("3"));
        QCOMPARE(page.ui.numOnlineCDevices->text(), QStringLiteral("1"));
        const QList<QWidget*> bar{page.ui.btnAutoSearch,  page.ui.btnAdd,         page.ui.btnDelete,
                                  page.ui.btnImport,      page.ui.btnBackup,      page.ui.AllCDevices,
                                  page.ui.numAllCDevices, page.ui.OnlineCDevices, page.ui.numOnlineCDevices};
        const QString fault = LayoutFault(&page, bar);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The tool bar in the skin's panel colour, its buttons with their drawn icons and texts.
        const QRect panel = RectIn(page.ui.centralWidget, &page);
        QVERIFY(Distance(shot.pixel(panel.center().x(), panel.top() + 3), skin.toolBar) < 20);
        for (CIconButton* button : {page.ui.btnAutoSearch, page.ui.btnAdd, page.ui.btnDelete,
                                    page.ui.btnImport, page.ui.btnBackup}) {
            QVERIFY(!button->icon().isNull());
            QVERIFY2(PixelsUnlike(shot, RectIn(button, &page).adjusted(2, 2, -2, -2), skin.toolBar, 60) > 30,
                     qPrintable(button->objectName()));
        }
        // The state dots: the skin's online colour in the logged-in row, the offline colour elsewhere.
        const int onlineRow = page.FindDeviceRow(online);
        const int offlineRow = page.FindDeviceRow(offline);
        QVERIFY(PixelsNear(shot, CellRect(page, onlineRow, CDevicesWidget::kColState), skin.online, 30) > 10);
        QCOMPARE(PixelsNear(shot, CellRect(page, offlineRow, CDevicesWidget::kColState), skin.online, 30), 0);
        QVERIFY(PixelsNear(shot, CellRect(page, offlineRow, CDevicesWidget::kColState), skin.offline, 30) >
                10);
        // The four row buttons are drawn, whole and apart, inside their cell.
        // (The last column reaches past the table's right edge: the horizontal scroll bar shows the rest.)
        const QRect viewport = RectIn(page.ui.tableAll->viewport(), &page);
        const QRect operation =
            CellRect(page, onlineRow, CDevicesWidget::kColOperation).intersected(viewport);
        QList<QWidget*> rowButtons;
        for (const char* name : {"btnModify", "btnConfig", "btnLogin", "btndelete"})
            rowButtons << page.RowButton(onlineRow, name);
        const QString rowFault =
            LayoutFault(page.ui.tableAll->cellWidget(onlineRow, CDevicesWidget::kColOperation), rowButtons);
        QVERIFY2(rowFault.isEmpty(), qPrintable(rowFault));
        for (QWidget* button : rowButtons) {
            const QRect r = RectIn(button, &page);
            QVERIFY(operation.contains(r));
            const QRgb behind = shot.pixel(operation.right() - 3, operation.center().y());
            QVERIFY2(PixelsUnlike(shot, r, behind, 60) > 10, qPrintable(button->objectName()));
        }
        // Texts of the English language file, not keys.
        QCOMPARE(page.ui.btnAdd->text(), QStringLiteral("Add"));
        QCOMPARE(page.ui.tableAll->item(onlineRow, CDevicesWidget::kColState)->text(),
                 QStringLiteral("Online"));
        QCOMPARE(page.RowButton(onlineRow, "btnLogin")->toolTip(), QStringLiteral("Log Out"));
        QCOMPARE(page.RowButton(offlineRow, "btnLogin")->toolTip(), QStringLiteral("Login"));
        // The reason of the wrong password's offline state is read whole: the column shows it with its
        // dot, and its tool tip holds it.
        const QTableWidgetItem* reason = page.ui.tableAll->item(offlineRow, CDevicesWidget::kColState);
        QCOMPARE(reason->text(), QStringLiteral("Offline(Wrong password)"));
        QCOMPARE(reason->toolTip(), reason->text());
        const int needed = QFontMetrics(page.ui.tableAll->font()).horizontalAdvance(reason->text()) +
                           page.ui.tableAll->iconSize().width();
        QVERIFY2(page.ui.tableAll->columnWidth(CDevicesWidget::kColState) > needed,
                 qPrintable(QStringLiteral("the state column is %1 wide for %2")
                                .arg(page.ui.tableAll->columnWidth(CDevicesWidget::kColState))
                                .arg(needed)));
        // On the screen: the text drawn is as wide as the whole text (an elided one ends in "..." at
        // another width).
        const int drawn = DrawnTextWidth(shot, CellRect(page, offlineRow, CDevicesWidget::kColState));
        const int whole = WholeTextWidth(reason->text(), page.ui.tableAll->font());
        QVERIFY2(qAbs(drawn - whole) <= 3,
                 qPrintable(QStringLiteral("the state text is drawn %1 pixels wide, whole it is %2")
                                .arg(drawn)
                                .arg(whole)));
    }

    void fileDialogsInBothSkins_data() { AddSkinRows(); }
    void fileDialogsInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        DevicesFixture fx(skin.style, true);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        CDeviceExport exportDialog;
        CDeviceImport importDialog;
        const std::pair<CTitleDialog*, const char*> dialogs[] = {{&exportDialog, "export"},
                                                                 {&importDialog, "import"}};
        for (const auto& [dialog, name] : dialogs) {
            dialog->move(40, 40);
            const QImage shot = ShowAndGrab(dialog, skin);
            QVERIFY2(!shot.isNull(), name);
            shot.save(ShotPath(
                QStringLiteral("devicespage_%1_%2").arg(QLatin1String(name), QLatin1String(skin.name))));
            QCOMPARE(dialog->size(), QSize(419, 238));
            QList<QWidget*> controls;
            for (const char* control : {"labLocalPath", "lineLocalPath", "btnCancel"})
                controls << dialog->findChild<QWidget*>(QLatin1String(control));
            controls << dialog->findChild<QWidget*>(
                QLatin1String(dialog == &exportDialog ? "btnBackup" : "btnImport"));
            for (QWidget* w : controls)
                QVERIFY(w);
            const QString fault = LayoutFault(dialog, controls);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            // The path field's browse button lies over its right end, inside the dialog.
            auto* path = dialog->findChild<QWidget*>(QStringLiteral("lineLocalPath"));
            QPushButton* browse = dialog == &exportDialog
                                      ? dialog->findChild<QPushButton*>(QStringLiteral("butFile"))
                                      : static_cast<CFileLineEdit*>(path)->browseButton();
            QVERIFY(browse && browse->isVisible());
            const QRect field = RectIn(path, dialog);
            const QRect button = RectIn(browse, dialog);
            QVERIFY2(field.contains(button.center()) && button.right() <= field.right() + 1,
                     qPrintable(QStringLiteral("field %1,%2 %3x%4 button %5,%6 %7x%8")
                                    .arg(field.x())
                                    .arg(field.y())
                                    .arg(field.width())
                                    .arg(field.height())
                                    .arg(button.x())
                                    .arg(button.y())
                                    .arg(button.width())
                                    .arg(button.height())));
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labLocalPath"))->text(),
                     QStringLiteral("Local Path:"));
            dialog->hide();
        }
        QCOMPARE(importDialog.findChild<QTabWidget*>(QStringLiteral("tabDeviceImport"))->count(), 2);
        QCOMPARE(exportDialog.findChild<QTabWidget*>(QStringLiteral("tabDeviceExport"))->count(), 1);

        // Import with no file chosen: the hint in its box over the open dialog, its text drawn whole in
        // the skin, and the dialog still open behind it.
        importDialog.show();
        QImage hintShot;
        QRect hintText;
        QString hintFault;
        WhenModal([&](QWidget* box) {
            QTest::qWait(200); // painted
            hintShot = GrabScreen(box);
            auto* text = box->findChild<QLabel*>(QStringLiteral("labtext"));
            hintText = text ? RectIn(text, box) : QRect();
            QList<QWidget*> controls{text, box->findChild<QWidget*>(QStringLiteral("btnOk"))};
            hintFault = text ? LayoutFault(box, controls) : QStringLiteral("no text");
            box->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        importDialog.findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
        QVERIFY(importDialog.isVisible());
        QVERIFY(!hintShot.isNull());
        hintShot.save(ShotPath(QStringLiteral("devicespage_import_nofile_%1").arg(QLatin1String(skin.name))));
        QVERIFY2(hintFault.isEmpty(), qPrintable(hintFault));
        QVERIFY(PixelsUnlike(hintShot, hintText, hintShot.pixel(hintText.topLeft()), 60) > 100);
        importDialog.hide();
    }

    // The chooser behind the import dialog's path field, as the operator opens it, in both skins and
    // both languages: every label of it is drawn readable on what is behind it (a light skin's dark
    // text on a window painted black was not), and its title is in the language in use.
    void importChooserInBothSkinsAndLanguages_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QByteArray>("language");
        for (int s = 0; s < int(std::size(kSkins)); ++s)
            for (const char* language : {"English", "Chinese"})
                QTest::addRow("%s %s", kSkins[s].name, language) << s << QByteArray(language);
    }
    void importChooserInBothSkinsAndLanguages()
    {
        QFETCH(int, skinIndex);
        QFETCH(QByteArray, language);
        const SkinRow& skin = kSkins[skinIndex];
        LanguageTree tree(skin.style, language);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        CAppContext::GetInstance()->LoadImages();
        QVERIFY(DressApplication());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Backups")));
        // A small file, and one whose size is among the widest texts of its unit ("1,023.50 KiB").
        for (const auto& [name, bytes] : {std::pair{"list.xml", kListBytes}, std::pair{"big.xml", 1048064}}) {
            QFile list(dir.filePath(QLatin1String(name)));
            QVERIFY(list.open(QIODevice::WriteOnly));
            QVERIFY(list.resize(bytes));
        }
        // An earlier chooser left its columns narrow, as one at another font or dragged narrower does:
        // Qt keeps the list's header in its settings and brings it back in the next chooser.
        QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
        const QVariant savedHeader = qtSettings.value(QStringLiteral("FileDialog/treeViewHeader"));
        const auto restoreHeader = qScopeGuard(
            [&] { qtSettings.setValue(QStringLiteral("FileDialog/treeViewHeader"), savedHeader); });
        {
            QFileDialog earlier;
            earlier.setOption(QFileDialog::DontUseNativeDialog);
            auto* list = earlier.findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list);
            for (int c = 1; c < list->header()->count(); ++c)
                list->header()->resizeSection(c, 30);
        }
        CDeviceImport dialog;
        dialog.move(40, 40);
        QVERIFY(!ShowAndGrab(&dialog, skin).isNull());
        auto* path = dialog.findChild<CFileLineEdit*>(QStringLiteral("lineLocalPath"));
        QVERIFY(path);
        path->setText(dir.path());
        QString title, sizeText;
        QImage shot, detailsShot;
        QStringList unreadable, cut;
        WhenWindow([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                   [&](QWidget* chooser) {
                       title = chooser->windowTitle();
                       chooser->move(60, 60);
                       // Looked at once the folder is listed and every label is drawn readable, or
                       // as the screen shows it when that never comes.
                       auto* list = chooser->findChild<QAbstractItemView*>(QStringLiteral("listView"));
                       (void)QTest::qWaitFor(
                           [&] {
                               shot = GrabArea(chooser);
                               unreadable.clear();
                               for (QLabel* label : chooser->findChildren<QLabel*>()) {
                                   if (!label->isVisible() || label->text().isEmpty())
                                       continue;
                                   const QRect area = RectIn(label, chooser);
                                   const QRgb behind = shot.pixel(area.topLeft() + QPoint(1, 1));
                                   if (PixelsUnlike(shot, area, behind, 150) < 10)
                                       unreadable << label->objectName() + QStringLiteral(" \"") +
                                                         label->text() + QStringLiteral("\"");
                               }
                               return list && list->model()->rowCount(list->rootIndex()) > 0 &&
                                      unreadable.isEmpty();
                           },
                           kScreenWaitMs);
                       // The details: every header and every cell after the name drawn whole, the
                       // size in the language ("83 字节" in Chinese), once the types have come.
                       if (auto* detailsButton =
                               chooser->findChild<QToolButton*>(QStringLiteral("detailModeButton")))
                           detailsButton->click();
                       auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
                       (void)QTest::qWaitFor(
                           [&] {
                               detailsShot = GrabArea(chooser);
                               cut = CutColumns(detailsShot, chooser, details, &sizeText);
                               return cut.isEmpty();
                           },
                           kScreenWaitMs);
                       chooser->close();
                   },
                   kScreenWaitMs);
        path->browseButton()->click();
        QVERIFY(!shot.isNull());
        const QString name =
            QStringLiteral("%1_%2").arg(QLatin1String(skin.name), QString::fromLatin1(language).toLower());
        shot.save(ShotPath(QStringLiteral("devicespage_import_chooser_") + name));
        detailsShot.save(ShotPath(QStringLiteral("devicespage_import_chooser_details_") + name));
        QCOMPARE(title, Translate("MyCtrl.Select a xml file"));
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QCOMPARE(sizeText, CInitLanguage::GetInstance()->GetLocale().formattedDataSize(kListBytes));
    }

    // The import's progress dialog and the outcome that names refused rows, as the operator sees them:
    // the progress text, bar and Cancel whole and apart; the box with every refused row's line.
    void importProgressAndRefusalsInBothSkins_data() { AddSkinRows(); }
    void importProgressAndRefusalsInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        DevicesFixture fx(skin.style, true);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        {
            CDeviceImportProgress progress;
            progress.ShowProgress(750, 1500);
            progress.move(40, 40);
            const QImage shot = ShowAndGrab(&progress, skin);
            QVERIFY(!shot.isNull());
            shot.save(
                ShotPath(QStringLiteral("devicespage_import_progress_%1").arg(QLatin1String(skin.name))));
            QList<QWidget*> controls;
            for (const char* control : {"labProgress", "barProgress", "btnCancel"})
                controls << progress.findChild<QWidget*>(QLatin1String(control));
            for (QWidget* w : controls)
                QVERIFY(w && w->isVisible());
            const QString fault = LayoutFault(&progress, controls);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QCOMPARE(progress.findChild<QLabel*>(QStringLiteral("labProgress"))->text(),
                     QStringLiteral("Importing devices: 750 of 1500"));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hostile.xml"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<DeviceList>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"1\" szDevIP=\"10.0.0.1\" dwPort=\"80\"/>"
                    "<Device Model=\"0\" devcFac=\"1\" devcType=\"1\" szDevName=\"Gate east\" "
                    "szDevIP=\"10.0.0.2\" dwPort=\"99999999999\"/>"
                    "<Device Model=\"99\" devcFac=\"1\" devcType=\"1\" szDevIP=\"10.0.0.5\" dwPort=\"80\"/>"
                    "</DeviceList>");
        }
        EditsFrame frame;
        CDevicesWidget page;
        QImage outcomeShot;
        QString outcomeFault;
        ImportOutcomeReader outcome(&page, [&](QWidget* dialog) {
            QTest::qWait(200); // painted
            outcomeShot = GrabScreen(dialog);
            QList<QWidget*> controls;
            for (const char* control : {"labProgress", "listRefused", "btnCancel"})
                controls << dialog->findChild<QWidget*>(QLatin1String(control));
            outcomeFault = LayoutFault(dialog, controls);
        });
        QCOMPARE(page.ImportDevices(file), 1);
        QCOMPARE(outcome.refused, QStringList({"Row 2 (Gate east): dwPort is out of range: 99999999999",
                                               "Row 3 (10.0.0.5): Model is out of range: 99"}));
        QVERIFY(!outcomeShot.isNull());
        outcomeShot.save(
            ShotPath(QStringLiteral("devicespage_import_refusals_%1").arg(QLatin1String(skin.name))));
        QVERIFY2(outcomeFault.isEmpty(), qPrintable(outcomeFault));
    }

    // Export, delete every device, import: the devices are back, through the page's own buttons and
    // dialogs as a person would do it.
    void exportDeleteAllImportThroughThePage()
    {
        DevicesFixture fx(1, true);
        const auto release = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            SetFileChooser({});
        });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        const int hall = DevicesFixture::AddGroup("Hall");
        for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
            DevicesFixture::AddDevice(address, hall);
        EditsFrame frame;
        CDevicesWidget page;
        page.resize(1280, 480);
        page.move(20, 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("backup.xml"));
        SetFileChooser([&file](QWidget*, const FileChooserRequest&) { return file; });
        BoxAnswerer boxes;

        WhenWindow(
            [] { return QApplication::activeModalWidget(); },
            [](QWidget* w) {
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("butFile")), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnBackup")), Qt::LeftButton);
            },
            kScreenWaitMs);
        QTest::mouseClick(page.ui.btnBackup, Qt::LeftButton);
        QVERIFY(QFile::exists(file));

        // Tick every row with the header's box, then delete the ticked rows.
        QHeaderView* header = page.ui.tableAll->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          static_cast<CCheckBoxHeaderView*>(header)->checkBoxRect().center());
        QTest::mouseClick(page.ui.btnDelete, Qt::LeftButton);
        QCOMPARE(page.ui.tableAll->rowCount(), 0);
        QCOMPARE(DevicesFixture::DeviceCount(), 0);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("0"));

        WhenWindow([] { return QApplication::activeModalWidget(); },
                   [](QWidget* w) {
                       auto* dialog = static_cast<CDeviceImport*>(w);
                       QTest::mouseClick(dialog->pathEdit()->browseButton(), Qt::LeftButton);
                       QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnImport")),
                                         Qt::LeftButton);
                   },
                   kScreenWaitMs);
        QTest::mouseClick(page.ui.btnImport, Qt::LeftButton);
        // The import runs in the background and ends with its outcome.
        QVERIFY(
            QTest::qWaitFor([&] { return !page.IsImporting() && boxes.texts.size() == 2; }, kScreenWaitMs));
        QCOMPARE(page.ui.tableAll->rowCount(), 3);
        QCOMPARE(page.ui.numAllCDevices->text(), QStringLiteral("3"));
        QCOMPARE(DevicesFixture::DeviceCount(), 3);
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("The device list file was exported."),
                                           QStringLiteral("The device list file was imported.")}));
        QTest::qWait(100);
        const QImage shot = page.grab().toImage();
        shot.save(ShotPath(QStringLiteral("devicespage_reimported")));
        // Three rows painted with their addresses, now in the root group.
        QStringList groups;
        for (int row = 0; row < 3; ++row) {
            groups << page.ui.tableAll->item(row, CDevicesWidget::kColGroup)->text();
            const QRect cell = CellRect(page, row, CDevicesWidget::kColAddress);
            QVERIFY(PixelsUnlike(shot, cell.adjusted(2, 2, -2, -2),
                                 shot.pixel(cell.left() + 2, cell.top() + 2), 80) > 20);
        }
        QCOMPARE(groups, QStringList({"Root", "Root", "Root"}));
    }
};

QTEST_MAIN(TstDevicesPageSkins)
#include "tst_devicespage_skins.moc"
