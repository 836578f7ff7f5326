// The dialog base and the message box: the selectors and sizes the skins rely on, the style sheet
// with every ".*?" replaced, the drag band, closing that only hides, and the message box's results.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "CInformation.h"
#include "CTitleDialog.h"
#include "SkinFixture.h"

namespace {

// A dialog base that counts reject() calls.
class CountingDialog : public CTitleDialog {
public:
    CountingDialog() : CTitleDialog(nullptr, true) {}
    // A designer-style form with one line edit, as the subclasses build theirs.
    QLineEdit* AddFormWithLine()
    {
        QWidget* central = addInnerForm(QSize(200, 80));
        auto* line = new QLineEdit(central);
        line->setObjectName(QStringLiteral("line"));
        return line;
    }
    void reject() override
    {
        ++rejects;
        CTitleDialog::reject();
    }
    int rejects = 0;
};

// Runs action on the modal dialog once exec() has started it.
void WhenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(modal);
    });
}

void Press(QWidget* w, Qt::MouseButton button, QPoint at, QPoint global)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Move(QWidget* w, QPoint at, QPoint global, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, at, global, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Release(QWidget* w, Qt::MouseButton button, QPoint at, QPoint global)
{
    QMouseEvent e(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TstTitleDialog : public QObject {
    Q_OBJECT
private slots:
    void selectorsAndSizes()
    {
        SkinFixture skin(1);
        CTitleDialog dialog(nullptr, true);
        QCOMPARE(dialog.objectName(), QStringLiteral("CTitleDialog"));
        auto* bar = dialog.findChild<QFrame*>(QStringLiteral("titlebar"));
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("labtitle"));
        auto* close = dialog.findChild<QToolButton*>(QStringLiteral("close"));
        auto* background = dialog.findChild<QFrame*>(QStringLiteral("background"));
        QVERIFY(bar && title && close && background);
        QCOMPARE(bar->minimumHeight(), 27);
        QCOMPARE(bar->maximumHeight(), 27);
        QCOMPARE(close->minimumSize(), QSize(18, 18));
        QCOMPARE(close->maximumSize(), QSize(18, 18));
        QCOMPARE(title->minimumHeight(), 23);
        QCOMPARE(title->alignment(), Qt::AlignCenter);
        QVERIFY(close->text().isEmpty() && close->icon().isNull());
        QCOMPARE(bar->layout()->contentsMargins(), QMargins(10, 4, 4, 15));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        dialog.setTitleAlignLeft();
        QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        dialog.setTitle(QStringLiteral("T"));
        QCOMPARE(title->text(), QStringLiteral("T"));
    }

    void styleSheetHasEverySkinPathReplaced()
    {
        SkinFixture skin(2);
        CTitleDialog dialog(nullptr, true);
        const QString sheet = dialog.styleSheet();
        QVERIFY(sheet.contains(QStringLiteral("QFrame#titlebar")));
        QVERIFY(!sheet.contains(QStringLiteral(".*?")));
        QVERIFY(sheet.count(skin.Context()->strSkinPath + QStringLiteral("/Dialog/close.png")) >= 3);
    }

    void translucentOnlyWhenAskedFor()
    {
        SkinFixture skin(1);
        QVERIFY(CTitleDialog::TranslucencyAvailable()); // offscreen windows keep their alpha
        QVERIFY(CTitleDialog(nullptr, true).testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!CTitleDialog(nullptr, false).testAttribute(Qt::WA_TranslucentBackground));
    }

    void missingStyleSheetLeavesTheDialogUnstyled()
    {
        SkinFixture skin(0); // no skin folder selected
        CTitleDialog dialog(nullptr, true);
        QVERIFY(dialog.styleSheet().isEmpty());
    }

    void dragBand_data()
    {
        QTest::addColumn<int>("pressY");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left in band") << 49 << Qt::LeftButton << true;
        QTest::newRow("left below band") << 50 << Qt::LeftButton << false;
        QTest::newRow("right in band") << 10 << Qt::RightButton << false;
    }
    void dragBand()
    {
        QFETCH(int, pressY);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);
        SkinFixture skin(1);
        CTitleDialog dialog(nullptr, true);
        dialog.resize(300, 200);
        dialog.move(100, 100);
        const QPoint start = dialog.pos();
        Press(&dialog, button, QPoint(20, pressY), QPoint(120, 100 + pressY));
        Move(&dialog, QPoint(50, pressY + 30), QPoint(150, 130 + pressY), button);
        QCOMPARE(dialog.pos(), moves ? start + QPoint(30, 30) : start);
    }

    void pressOnTheTitleLabelDrags()
    {
        // Labels and frames in the band pass the press on to the dialog; the close button keeps it.
        SkinFixture skin(1);
        CTitleDialog dialog(nullptr, true);
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("labtitle"));
        const QPoint inTitle(10, 10);
        Press(title, Qt::LeftButton, inTitle, title->mapToGlobal(inTitle));
        const QPoint global = title->mapToGlobal(inTitle) + QPoint(25, 15);
        Move(&dialog, dialog.mapFromGlobal(global), global, Qt::LeftButton);
        QCOMPARE(dialog.pos(), QPoint(125, 115));
        Release(&dialog, Qt::LeftButton, dialog.mapFromGlobal(global), global);
        auto* close = dialog.findChild<QToolButton*>(QStringLiteral("close"));
        Press(close, Qt::LeftButton, QPoint(3, 3), close->mapToGlobal(QPoint(3, 3)));
        Move(&dialog, QPoint(200, 100), dialog.mapToGlobal(QPoint(200, 100)), Qt::LeftButton);
        QCOMPARE(dialog.pos(), QPoint(125, 115));
    }

    void rightReleaseDoesNotEndALeftDrag()
    {
        SkinFixture skin(1);
        CTitleDialog dialog(nullptr, true);
        dialog.move(100, 100);
        Press(&dialog, Qt::LeftButton, QPoint(5, 5), QPoint(105, 105));
        Release(&dialog, Qt::RightButton, QPoint(5, 5), QPoint(105, 105));
        Move(&dialog, QPoint(15, 25), QPoint(115, 125), Qt::LeftButton);
        QCOMPARE(dialog.pos(), QPoint(110, 120));
        Release(&dialog, Qt::LeftButton, QPoint(15, 25), QPoint(115, 125));
        Move(&dialog, QPoint(45, 45), QPoint(145, 145), Qt::NoButton);
        QCOMPARE(dialog.pos(), QPoint(110, 120));
    }

    void closeButtonHidesWithoutReject()
    {
        SkinFixture skin(1);
        CountingDialog dialog;
        WhenModal([](QWidget* w) { w->findChild<QToolButton*>(QStringLiteral("close"))->click(); });
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(dialog.rejects, 0);
        QVERIFY(dialog.isHidden());
    }

    // Escape in a widget of the inner form rejects the whole dialog once, and the form stays shown
    // for the next time the dialog opens (the form alone would otherwise hide in an empty frame).
    void escapeInTheFormRejectsTheDialog()
    {
        SkinFixture skin(1);
        CountingDialog dialog;
        QLineEdit* line = dialog.AddFormWithLine();
        WhenModal([line](QWidget* modal) {
            QTest::keyClick(line, Qt::Key_Escape);
            // A dialog that stayed open (its form hidden) ends with 5 after a bound, not a hang.
            QTimer::singleShot(2000, modal, [modal] { static_cast<QDialog*>(modal)->done(5); });
        });
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(dialog.rejects, 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(line->isVisibleTo(&dialog));
    }

    void messageBoxResults_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << false << "btnOk" << 1;
        QTest::newRow("close button") << false << "close" << 0;
        QTest::newRow("escape") << false << "escape" << 0;
        QTest::newRow("cancel") << true << "btnCancel" << 0;
        QTest::newRow("ok of a question") << true << "btnOk" << 1;
    }
    void messageBoxResults()
    {
        QFETCH(bool, withCancel);
        QFETCH(QString, action);
        QFETCH(int, result);
        SkinFixture skin(1);
        CInformation box;
        box.setText(QStringLiteral("Delete?"));
        if (withCancel)
            box.showCancel();
        bool cancelVisible = false;
        WhenModal([&](QWidget* w) {
            cancelVisible = w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->isVisible();
            if (action == QLatin1String("escape"))
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->findChild<QAbstractButton*>(action)->click();
        });
        QCOMPARE(box.exec(), result);
        QCOMPARE(cancelVisible, withCancel);
    }

    void messageBoxForm()
    {
        SkinFixture skin(2);
        CInformation box;
        QCOMPARE(box.size(), QSize(325, 169));
        auto* text = box.findChild<QLabel*>(QStringLiteral("labtext"));
        auto* icon = box.findChild<QLabel*>(QStringLiteral("labpix"));
        QVERIFY(text && icon);
        QCOMPARE(text->geometry(), QRect(60, 20, 231, 81));
        QVERIFY(text->wordWrap());
        QVERIFY(!icon->pixmap().isNull()); // the skin's Warning_tip.png
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("labtitle"))->text(),
                 QStringLiteral("MyCtrl.Informasion"));
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnOk"))->size(), QSize(75, 23));
        // A long message wraps and the box does not grow.
        const QString longText =
            QString(400, QLatin1Char('x'))
                .replace(QRegularExpression(QStringLiteral("(x{9})")), QStringLiteral("\\1 "));
        box.setText(longText);
        box.show();
        QCOMPARE(box.size(), QSize(325, 169));
        QCOMPARE(text->size(), QSize(231, 81));

        // Asked to grow, it shows the whole message: the label and the box grow downwards, the same
        // width, OK below the text and inside the box.
        CInformation grown;
        grown.setGrowsToText(true);
        grown.setText(longText);
        grown.show();
        auto* grownText = grown.findChild<QLabel*>(QStringLiteral("labtext"));
        QVERIFY2(grownText->height() >= grownText->heightForWidth(grownText->width()), "the message is cut");
        QVERIFY(grownText->height() > 81);
        QCOMPARE(grown.width(), 325);
        QCOMPARE(grown.height(), 169 + grownText->height() - 81);
        auto* ok = grown.findChild<QPushButton*>(QStringLiteral("btnOk"));
        const QRect okRect(ok->mapTo(&grown, QPoint(0, 0)), ok->size());
        QVERIFY(okRect.top() > grownText->mapTo(&grown, QPoint(0, grownText->height() - 1)).y());
        QVERIFY(grown.rect().contains(okRect));
    }

    // A word wider than the label (a refused file's name, a path) wraps instead of being cut at the
    // label's edge, in both skins: every line the label shows fits its width, the box grown to the text
    // holds every line, and what it shows is the whole message (its breaks are zero-width spaces).
    void aWordWiderThanTheBoxWraps_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("message");
        const QString refusal = QStringLiteral("You have no right to play back the channel of this file: ");
        QTest::newRow("dark, a recording's name")
            << 1 << refusal + QStringLiteral("00_Net_Demo NVR_7_0_StartTime_20261216_053000.h264");
        QTest::newRow("light, a recording's name")
            << 2 << refusal + QStringLiteral("00_Net_Demo NVR_7_0_StartTime_20261216_053000.h264");
        QTest::newRow("light, a path")
            << 2
            << QStringLiteral("No program opens this file: /home/operator/Zorvik/"
                              "Organization/HandleRecord/00_Gate_3_20260310_080000.avi");
        QTest::newRow("dark, a run without a break")
            << 1 << refusal + QString(60, QLatin1Char('7')) + QStringLiteral(".h264");
    }
    void aWordWiderThanTheBoxWraps()
    {
        QFETCH(int, style);
        QFETCH(QString, message);
        SkinFixture skin(style);
        CInformation box;
        box.setGrowsToText(true);
        box.setText(message);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* label = box.findChild<QLabel*>(QStringLiteral("labtext"));
        QCOMPARE(box.text(), message);
        QCOMPARE(QString(label->text()).remove(QChar(0x200B)), message);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(
            needed.width() <= label->width(),
            qPrintable(QStringLiteral("a line needs %1 px of %2").arg(needed.width()).arg(label->width())));
        QVERIFY2(needed.height() <= label->height(), "the message is cut");
        QVERIFY(box.rect().contains(label->geometry()));
        // Short words keep their text as set.
        QVERIFY(label->text().startsWith(message.left(20)));
    }
};

QTEST_MAIN(TstTitleDialog)
#include "tst_titledialog.moc"
