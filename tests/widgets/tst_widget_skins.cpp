// Every kind of dialog on the dialog base, opened on a real X server (Xvfb) in both skins: the
// screenshot must show the skin's title bar, a drawn close button and the skin's background. The
// screenshots are saved beside the test binary (<dialog>_<skin>.png) for a look by eye.
//
// Adding a dialog is one row of kDialogs.
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "CAboutDialog.h"
#include "CCheckBoxHeaderView.h"
#include "CFileLineEdit.h"
#include "CHintDialog.h"
#include "CIPLineEdit.h"
#include "CInformation.h"
#include "CMultiComboBox.h"
#include "CMyLabel.h"
#include "CPTZButtons.h"
#include "CPortTable.h"
#include "CSearchEdit.h"
#include "CTitleDialog.h"
#include "CTurePageWidget.h"
#include "CUsertreewidget.h"
#include "CWaitingDialog.h"
#include "DefDateTimeEdit.h"
#include "DefineCalendar.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "SkinStyleSheet.h"
#include "TestWaits.h"

namespace {

// The selected cells of the check-box table in each skin's mystylesheet.qss, by skin index.
const QRgb kTableSelection[] = {qRgb(0x3d, 0x8b, 0xfd), qRgb(0x0b, 0x66, 0xe4)};

// The kit's line edits, check combo box and role tree as a page puts them into a dialog.
class KitControlsDialog : public CTitleDialog {
public:
    KitControlsDialog()
    {
        auto* form = new QWidget;
        auto* layout = new QFormLayout(form);
        auto* ip = new CIPLineEdit;
        ip->setMinimumHeight(26);
        ip->setOctet(192, 0);
        ip->setOctet(168, 1);
        ip->setOctet(1, 2);
        ip->setOctet(64, 3);
        layout->addRow(QStringLiteral("Address"), ip);
        auto* search = new CSearchEdit(form);
        search->setMinimumHeight(23);
        layout->addRow(QStringLiteral("Search"), search);
        auto* file = new CFileLineEdit(form);
        file->setText(QStringLiteral("/var/records"));
        layout->addRow(QStringLiteral("Folder"), file);
        auto* days = new CMultiComboBox;
        days->addCheckItem(QStringLiteral("Monday"), true);
        days->addCheckItem(QStringLiteral("Tuesday"), false);
        layout->addRow(QStringLiteral("Days"), days);
        auto* roles = new CUsertreewidget;
        roles->header()->hide();
        auto* operators = new QTreeWidgetItem(roles, {QStringLiteral("Operators")});
        new QTreeWidgetItem(operators, {QStringLiteral("admin")});
        new QTreeWidgetItem(operators, {QStringLiteral("bob")});
        roles->expandAll();
        layout->addRow(QStringLiteral("Roles"), roles);
        contentLayout()->addWidget(form);
    }
};

struct DialogRow {
    const char* name;
    QSize size;
    std::function<CTitleDialog*()> make;
};

const DialogRow kDialogs[] = {
    {"message_box", QSize(325, 169),
     [] {
         auto* box = new CInformation;
         box->setText(QStringLiteral("The device could not be reached. Check its address and try again."));
         return box;
     }},
    {"question_box", QSize(325, 169),
     [] {
         auto* box = new CInformation;
         box->setText(QStringLiteral("Delete the selected devices?"));
         box->showCancel();
         return box;
     }},
    {"notice", QSize(),
     [] {
         auto* notice = new CHintDialog;
         notice->stayTimer()->stop(); // the test looks at it as long as it needs
         notice->closeTimer()->stop();
         notice->addHint(QStringLiteral("Configuration saved"), 0);
         notice->addHint(QStringLiteral("Saved to /tmp/Record/ch1.mp4"), 1);
         notice->addHint(QStringLiteral("Memory usage is high"), 2);
         return notice;
     }},
    {"about", QSize(325, 169), [] { return new CAboutDialog; }},
    {"line_edits_and_trees", QSize(420, 330), [] { return new KitControlsDialog; }},
};

} // namespace

class TstWidgetSkins : public QObject {
    Q_OBJECT
private slots:
    void noCompositorMeansOpaqueDialogs()
    {
        // Xvfb runs no compositing manager: translucent dialogs fall back to an opaque background.
        QVERIFY(!CTitleDialog::TranslucencyAvailable());
        SkinFixture skin(1);
        CInformation box;
        QVERIFY(!box.testAttribute(Qt::WA_TranslucentBackground));
    }

    void dialogs_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<int>("dialogIndex");
        for (int s = 0; s < int(std::size(kSkins)); ++s)
            for (int d = 0; d < int(std::size(kDialogs)); ++d)
                QTest::addRow("%s_%s", kDialogs[d].name, kSkins[s].name) << s << d;
    }
    void dialogs()
    {
        QFETCH(int, skinIndex);
        QFETCH(int, dialogIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        const DialogRow& row = kDialogs[dialogIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());

        std::unique_ptr<CTitleDialog> dialog(row.make());
        dialog->setTitle(QString::fromLatin1(row.name).replace(QLatin1Char('_'), QLatin1Char(' ')));
        if (row.size.isValid())
            dialog->resize(row.size);
        else
            dialog->adjustSize();
        dialog->move(200, 150);
        const QPoint backgroundPoint(6, dialog->height() - 7);
        // Grabbed once the window system shows the dialog painted with the skin's title bar.
        const QImage shot = ShowAndGrab(dialog.get(), skinRow);
        QVERIFY(!shot.isNull());
        const QString file =
            ShotPath(QLatin1String(row.name) + QLatin1Char('_') + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));

        QVERIFY2(
            Distance(shot.pixel(backgroundPoint), skinRow.background) < 12,
            qPrintable(
                QStringLiteral("background %1 in %2").arg(QColor(shot.pixel(backgroundPoint)).name(), file)));

        // The close button: at the title bar's right end, and drawn (a cross unlike the bar).
        auto* close = dialog->findChild<QToolButton*>(QStringLiteral("close"));
        QVERIFY(close && close->isVisible());
        const QRect closeRect = RectIn(close, dialog.get());
        QVERIFY(closeRect.right() >= dialog->width() - 8);
        QVERIFY(closeRect.top() < 27);
        QVERIFY2(PixelsUnlike(shot, closeRect, skinRow.titleBar, 120) >= 8, qPrintable(file));

        // The title text is drawn in the bar, not cut off: some text pixels in the title label.
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("labtitle"));
        const QRect titleRect = RectIn(title, dialog.get());
        QVERIFY(titleRect.bottom() < 27 + 4);
        // The bar's part of the label, left of the close button.
        const QRect titleText(titleRect.topLeft(),
                              QPoint(closeRect.left() - 1, qMin(titleRect.bottom(), 26)));
        QVERIFY2(PixelsUnlike(shot, titleText, skinRow.titleBar, 120) >= 10, qPrintable(file));
        qApp->setStyleSheet(QString());
    }

    // The message box's two icons as the skin draws them: the warning sign (amber) for a failure or a
    // question, the information sign (the skin's accent) for a result that went as asked.
    void messageBoxIconsInBothSkins_data() { AddSkinRows(); }
    void messageBoxIconsInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        // The skin pictures' accent and warning colours (gen_skin_images), by skin index.
        const QRgb accent[] = {qRgb(0x3d, 0x8b, 0xfd), qRgb(0x0b, 0x66, 0xe4)};
        const QRgb warning[] = {qRgb(0xf0, 0xb4, 0x29), qRgb(0xd9, 0x9a, 0x00)};
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        for (const CInformation::Icon icon : {CInformation::Icon::Warning, CInformation::Icon::Information}) {
            CInformation box;
            box.setText(QStringLiteral("The device list file was exported."));
            box.setIcon(icon);
            box.move(200, 150);
            const QImage shot = ShowAndGrab(&box, skinRow);
            QVERIFY(!shot.isNull());
            const bool information = icon == CInformation::Icon::Information;
            QVERIFY(shot.save(
                ShotPath(QStringLiteral("message_box_%1_%2")
                             .arg(information ? QStringLiteral("information") : QStringLiteral("warning"),
                                  QLatin1String(skinRow.name)))));
            const QRect picture = RectIn(box.findChild<QLabel*>(QStringLiteral("labpix")), &box);
            const int blue = PixelsNear(shot, picture, accent[skinIndex], 40);
            const int amber = PixelsNear(shot, picture, warning[skinIndex], 40);
            QVERIFY2(information ? blue >= 100 && amber == 0 : amber >= 100 && blue == 0,
                     qPrintable(QStringLiteral("accent %1, warning %2 pixels").arg(blue).arg(amber)));
            box.hide();
        }
        qApp->setStyleSheet(QString());
    }

    // The kit's other controls on one page in each skin: a check-box table with its pager (a selected
    // row's box showing its state), the PTZ pad, the busy indicator, the date-time edit and the label;
    // and the calendar popup.
    void controls_data() { AddSkinRows(); }
    void controls()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());

        QWidget page;
        auto* columns = new QHBoxLayout(&page);
        auto* left = new QVBoxLayout;
        columns->addLayout(left, 1);
        auto* table = new CPortTable(&page);
        auto* header = new CCheckBoxHeaderView(0, Qt::Horizontal, table);
        table->setColumnCount(3);
        table->setHorizontalHeader(header);
        table->setHorizontalHeaderLabels({QString(), QStringLiteral("Address"), QStringLiteral("Name")});
        table->setRowCount(30);
        for (int row = 0; row < 30; ++row) {
            auto* check = new QTableWidgetItem;
            check->setCheckState(row % 3 ? Qt::Unchecked : Qt::Checked);
            table->setItem(row, 0, check);
            table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("192.168.1.%1").arg(row + 10)));
            table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("Camera %1").arg(row + 1)));
        }
        table->showRowNumbers();
        header->setCheckState(1);
        left->addWidget(table, 1);
        auto* pager = new CTurePageWidget(&page);
        pager->setTableView(table);
        left->addWidget(pager);
        auto* right = new QVBoxLayout;
        columns->addLayout(right);
        auto* pad = new CPTZButtons(&page);
        right->addWidget(pad);
        auto* spinner = new CWaitingDialog(&page);
        spinner->setFixedSize(35, 35);
        spinner->setShowWhenStopped(true);
        right->addWidget(spinner);
        auto* edit = new DefDateTimeEdit(&page);
        edit->getDateTime(QDateTime(QDate(2024, 5, 15), QTime(8, 30, 0)));
        right->addWidget(edit);
        auto* label = new CMyLabel(&page);
        label->setMinimumSize(160, 24);
        label->setText(QStringLiteral("12:00:00"));
        right->addWidget(label);
        right->addStretch(1);
        page.resize(900, 420);
        page.move(100, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        pager->updatePageLabel();
        // The labels' new texts laid out and on the screen before the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page.repaint();
        const QPoint padCentre = pad->mapTo(&page, QPoint(62, 62));
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = GrabScreen(&page),
                                  !shot.isNull() && Distance(shot.pixel(padCentre), shot.pixel(2, 2)) > 30),
                                 kScreenWaitMs);
        const QString file = ShotPath(QStringLiteral("controls_") + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));
        // The header's box is drawn over the section.
        const QRect box = header->checkBoxRect().translated(header->mapTo(&page, QPoint(0, 0)));
        QVERIFY2(PixelsUnlike(shot, box, shot.pixel(box.right() + 20, box.center().y()), 60) >= 10,
                 qPrintable(file));
        // The spinner shows its spokes.
        const QPoint spoke = spinner->mapTo(&page, QPoint(17, 5));
        QVERIFY2(Distance(shot.pixel(spoke), shot.pixel(spinner->mapTo(&page, QPoint(1, 1)))) > 30,
                 qPrintable(file));
        QCOMPARE(pager->findChild<QLabel*>(QStringLiteral("labPage"))->text().section(QLatin1Char('/'), 1),
                 QString::number(pager->pageCount()));
        // A ticked row's box shows its tick on the selection too, unlike an unticked one.
        const auto selectedCell = [&](int row, const QString& what) {
            table->setCurrentCell(row, 0);
            QTableWidgetItem* item = table->item(row, 0);
            return GrabRow(&page, table, table->visualItemRect(item), item->checkState(),
                           QStringLiteral("controls_selected_%1_%2").arg(what, QLatin1String(skinRow.name)));
        };
        const RowShot ticked = selectedCell(0, QStringLiteral("ticked"));
        const QString tickFault = TickOnSelectionFault(ticked, selectedCell(1, QStringLiteral("unticked")),
                                                       kTableSelection[skinIndex]);
        QVERIFY2(tickFault.isEmpty(), qPrintable(tickFault));

        // The calendar popup as the user sees it.
        DefineCalendar calendar;
        calendar.setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/Calendarsheet.qss")));
        calendar.setSelectedDate(QDate(2024, 5, 15));
        calendar.move(1100, 100);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar, kScreenWaitMs));
        const QRgb selected = CalendarCellColoursFor(skinRow.style).selectedFill.rgb();
        QImage calendarShot;
        QTRY_VERIFY_WITH_TIMEOUT((calendarShot = GrabScreen(&calendar),
                                  [&] {
                                      for (int y = 0; y < calendarShot.height(); y += 2)
                                          for (int x = 0; x < calendarShot.width(); x += 2)
                                              if (calendarShot.pixel(x, y) == selected)
                                                  return true;
                                      return false;
                                  }()),
                                 kScreenWaitMs);
        QVERIFY(calendarShot.save(ShotPath(QStringLiteral("calendar_") + QLatin1String(skinRow.name))));
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstWidgetSkins)
#include "tst_widget_skins.moc"
