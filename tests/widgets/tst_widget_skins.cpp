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

#include "CAboutDialog.h"
#include "CFileLineEdit.h"
#include "CHintDialog.h"
#include "CIPLineEdit.h"
#include "CInformation.h"
#include "CMultiComboBox.h"
#include "CSearchEdit.h"
#include "CTitleDialog.h"
#include "CUsertreewidget.h"
#include "SkinFixture.h"
#include "SkinStyleSheet.h"

namespace {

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
    {"kit_controls", QSize(420, 330), [] { return new KitControlsDialog; }},
};

// The colours each skin's dialogsheet.qss gives the title bar and the content frame.
struct SkinRow {
    int style;
    const char* name;
    QRgb titleBar;
    QRgb background;
};
const SkinRow kSkins[] = {
    {1, "dark", qRgb(0x1b, 0x1c, 0x1f), qRgb(0x2b, 0x2d, 0x31)},
    {2, "light", qRgb(0xdf, 0xe3, 0xe8), qRgb(0xf4, 0xf5, 0xf7)},
};

int Distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

QImage GrabScreen(const QWidget* dialog)
{
    const QRect g = dialog->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
}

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
        qApp->setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/mystylesheet.qss")));

        std::unique_ptr<CTitleDialog> dialog(row.make());
        dialog->setTitle(QString::fromLatin1(row.name).replace(QLatin1Char('_'), QLatin1Char(' ')));
        if (row.size.isValid())
            dialog->resize(row.size);
        else
            dialog->adjustSize();
        dialog->move(200, 150);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

        const QPoint titlePoint(6, 6);
        const QPoint backgroundPoint(6, dialog->height() - 7);
        QImage shot;
        // Wait (bounded) until the window system shows the painted dialog.
        QTRY_VERIFY_WITH_TIMEOUT((shot = GrabScreen(dialog.get()),
                                  !shot.isNull() && Distance(shot.pixel(titlePoint), skinRow.titleBar) < 12),
                                 5000);
        const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                             QLatin1String(row.name) + QLatin1Char('_') + QLatin1String(skinRow.name) +
                             QStringLiteral(".png");
        QVERIFY(shot.save(file));

        QVERIFY2(
            Distance(shot.pixel(backgroundPoint), skinRow.background) < 12,
            qPrintable(
                QStringLiteral("background %1 in %2").arg(QColor(shot.pixel(backgroundPoint)).name(), file)));

        // The close button: at the title bar's right end, and drawn (a cross unlike the bar).
        auto* close = dialog->findChild<QToolButton*>(QStringLiteral("close"));
        QVERIFY(close && close->isVisible());
        const QRect closeRect(close->mapTo(dialog.get(), QPoint(0, 0)), close->size());
        QVERIFY(closeRect.right() >= dialog->width() - 8);
        QVERIFY(closeRect.top() < 27);
        int crossPixels = 0;
        for (int y = closeRect.top(); y <= closeRect.bottom(); ++y)
            for (int x = closeRect.left(); x <= closeRect.right(); ++x)
                crossPixels += Distance(shot.pixel(x, y), skinRow.titleBar) > 120;
        QVERIFY2(crossPixels >= 8, qPrintable(file));

        // The title text is drawn in the bar, not cut off: some text pixels in the title label.
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("labtitle"));
        const QRect titleRect(title->mapTo(dialog.get(), QPoint(0, 0)), title->size());
        QVERIFY(titleRect.bottom() < 27 + 4);
        int textPixels = 0;
        for (int y = titleRect.top(); y <= qMin(titleRect.bottom(), 26); ++y)
            for (int x = titleRect.left(); x < closeRect.left(); ++x)
                textPixels += Distance(shot.pixel(x, y), skinRow.titleBar) > 120;
        QVERIFY2(textPixels >= 10, qPrintable(file));
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstWidgetSkins)
#include "tst_widget_skins.moc"
