// The first-run wizard and the password reset on a real X server (Xvfb) in both skins, each page
// as the operator sees it: the skin's title bar and background, the step banners (the current step
// stands out from the other and from the background), the information sign, the dark strength bars,
// and every button inside the window. Screenshots are saved beside the test binary
// (<dialog>_<page>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "CForgotpwd.h"
#include "CInitialization.h"
#include "FirstRunStores.h"
#include "SkinFixture.h"
#include "SkinShots.h"

namespace {

QPoint Inside(const QWidget* dialog, const QWidget* child, const QPoint& at)
{
    return child->mapTo(dialog, at);
}

QPoint Centre(const QWidget* dialog, const QWidget* child)
{
    return Inside(dialog, child, child->rect().center());
}

// The visible widgets laid out in the box do not overlap, and each lies inside the box.
void CheckApart(const QWidget* box)
{
    const QString fault = LayoutFault(box, box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

} // namespace

class TstWizardSkins : public QObject {
    Q_OBJECT

    // Shows the dialog and grabs it once the window system shows it painted: the skin's title bar,
    // the given widget drawn, and (after a page switch) a picture unlike the one before.
    QImage Show(CTitleDialog* dialog, const SkinRow& skin, const QString& name, const QWidget* drawn,
                const QImage& before = QImage())
    {
        dialog->move(200, 150);
        const QImage shot = ShowAndGrab(dialog, skin, [&](const QImage& grab) {
            return PixelsUnlike(grab, RectIn(drawn, dialog), skin.background, 100) > 20 && grab != before;
        });
        shot.save(ShotPath(name + QLatin1Char('_') + QLatin1String(skin.name)));
        return shot;
    }

    // Every button lies inside the window and is drawn; no text of the page is cut off.
    void CheckButtons(const QImage& shot, QWidget* dialog, QWidget* page, const SkinRow& skin)
    {
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
                continue;
            QVERIFY2(label->sizeHint().width() <= label->width(),
                     qPrintable(QStringLiteral("%1: %2").arg(label->objectName(), label->text())));
        }
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            const QRect area = RectIn(button, dialog);
            QVERIFY2(dialog->rect().contains(area), qPrintable(button->objectName()));
            QVERIFY2(PixelsUnlike(shot, area, skin.background, 100) > 20, qPrintable(button->objectName()));
        }
    }

private slots:
    void initTestCase() { QVERIFY(!CTitleDialog::TranslucencyAvailable()); }

    void wizard_data() { AddSkinRows(); }
    void wizard()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        CInitialization wizard;
        wizard.resize(568, 376);
        auto* stack = wizard.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));

        const QImage first = Show(&wizard, skin, QStringLiteral("wizard_password"),
                                  wizard.findChild<QPushButton*>(QStringLiteral("btnNext")));
        QVERIFY(!first.isNull());
        QCOMPARE(Distance(first.pixel(6, wizard.height() - 7), skin.background) < 12, true);
        auto* step1 = wizard.findChild<QLabel*>(QStringLiteral("labSetting1"));
        auto* step2 = wizard.findChild<QLabel*>(QStringLiteral("labProtecion1"));
        const QRgb current = first.pixel(Inside(&wizard, step1, QPoint(8, 8)));
        const QRgb other = first.pixel(Inside(&wizard, step2, QPoint(step2->width() - 20, 8)));
        QVERIFY2(Distance(current, skin.background) > 30, qPrintable(QColor(current).name()));
        QVERIFY2(Distance(current, other) > 30, qPrintable(QColor(other).name()));
        QVERIFY(PixelsUnlike(first, RectIn(step1, &wizard), current, 100) > 20); // its caption is drawn
        const QRgb sign = first.pixel(Centre(&wizard, wizard.findChild<QLabel*>(QStringLiteral("labIcon"))) +
                                      QPoint(-7, 0));
        QVERIFY2(Distance(sign, skin.background) > 100, qPrintable(QColor(sign).name()));
        for (const char* bar : {"labGrade1", "labGrade2", "labGrade3"})
            QVERIFY(Distance(first.pixel(Centre(&wizard, wizard.findChild<QLabel*>(QLatin1String(bar)))),
                             qRgb(20, 25, 30)) < 12);
        QVERIFY(PixelsUnlike(first, RectIn(wizard.findChild<QLabel*>(QStringLiteral("labTitle")), &wizard),
                             skin.background, 100) > 30);
        CheckButtons(first, &wizard, stack->widget(0), skin);

        // A strong but short password: three orange bars and the red message under the line, the
        // rows still apart.
        QTest::keyClicks(wizard.findChild<QLineEdit*>(QStringLiteral("linePassword")), "Ab1!");
        wizard.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        auto* error1 = wizard.findChild<QLabel*>(QStringLiteral("labError1"));
        const QImage refused = Show(&wizard, skin, QStringLiteral("wizard_password_refused"), error1, first);
        QVERIFY(!refused.isNull());
        for (const char* bar : {"labGrade1", "labGrade2", "labGrade3"})
            QVERIFY(Distance(refused.pixel(Centre(&wizard, wizard.findChild<QLabel*>(QLatin1String(bar)))),
                             qRgb(237, 70, 2)) < 12);
        QVERIFY(RedPixels(refused, RectIn(error1, &wizard), 100) > 20);
        CheckApart(wizard.findChild<QWidget*>(QStringLiteral("widget")));
        CheckButtons(refused, &wizard, stack->widget(0), skin);

        stack->setCurrentIndex(1);
        const QImage second = Show(&wizard, skin, QStringLiteral("wizard_questions"),
                                   wizard.findChild<QPushButton*>(QStringLiteral("btnOk")), refused);
        QVERIFY(!second.isNull());
        auto* step2b = wizard.findChild<QLabel*>(QStringLiteral("labProtecion2"));
        auto* step1b = wizard.findChild<QLabel*>(QStringLiteral("labSetting2"));
        QVERIFY(Distance(second.pixel(Inside(&wizard, step2b, QPoint(step2b->width() - 60, 8))), current) <
                12);
        QVERIFY(Distance(second.pixel(Inside(&wizard, step1b, QPoint(8, 8))), other) < 12);
        // The sign is whole down to its lower edge, above the question box that starts beside it.
        const QRgb signFoot = second.pixel(
            Centre(&wizard, wizard.findChild<QLabel*>(QStringLiteral("labIcon2"))) + QPoint(0, 9));
        QVERIFY2(Distance(signFoot, skin.background) > 100, qPrintable(QColor(signFoot).name()));
        CheckButtons(second, &wizard, stack->widget(1), skin);

        // Every question of every list reads whole in its box (text, margins and the arrow).
        for (QComboBox* list : wizard.findChildren<QComboBox*>()) {
            const QFontMetrics metrics(list->font());
            for (int i = 0; i < list->count(); ++i)
                QVERIFY2(metrics.horizontalAdvance(list->itemText(i)) + 36 <= list->width(),
                         qPrintable(QStringLiteral("%1 (%2 in %3)")
                                        .arg(list->itemText(i))
                                        .arg(metrics.horizontalAdvance(list->itemText(i)))
                                        .arg(list->width())));
        }

        // Finishing without answers: the message under the first answer, the rows still apart.
        wizard.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        auto* error3 = wizard.findChild<QLabel*>(QStringLiteral("labError3"));
        const QImage unanswered =
            Show(&wizard, skin, QStringLiteral("wizard_questions_unanswered"), error3, second);
        QVERIFY(!unanswered.isNull());
        QVERIFY(RedPixels(unanswered, RectIn(error3, &wizard), 100) > 20);
        CheckApart(wizard.findChild<QWidget*>(QStringLiteral("widget_2")));
        CheckButtons(unanswered, &wizard, stack->widget(1), skin);
        qApp->setStyleSheet(QString());
    }

    void reset_data() { wizard_data(); }
    void reset()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        FirstRunInput input;
        input.password = QStringLiteral("abcd1234");
        // The longest question of each list.
        input.questions = {Translate("Login.What was you dream job when you were young?"),
                           Translate("Login.When was the name of your first wlwmentary school?"),
                           Translate("Login.Where did you go the first time you flew on a plane?")};
        input.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QVERIFY(WriteFirstRunStores(input));
        CForgotpwd dialog;
        dialog.resize(541, 377);
        auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));

        const QImage questions = Show(&dialog, skin, QStringLiteral("reset_questions"),
                                      dialog.findChild<QPushButton*>(QStringLiteral("btnNext")));
        QVERIFY(!questions.isNull());
        QVERIFY(Distance(questions.pixel(6, dialog.height() - 7), skin.background) < 12);
        for (const char* text : {"labQuestion11", "labQuestion22", "labQuestion33"})
            QVERIFY(PixelsUnlike(questions, RectIn(dialog.findChild<QLabel*>(QLatin1String(text)), &dialog),
                                 skin.background, 100) > 30);
        CheckButtons(questions, &dialog, stack->widget(1), skin);

        stack->setCurrentIndex(0);
        const QImage password = Show(&dialog, skin, QStringLiteral("reset_password"),
                                     dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), questions);
        QVERIFY(!password.isNull());
        const QRgb sign = password.pixel(
            Centre(&dialog, dialog.findChild<QLabel*>(QStringLiteral("labIcon"))) + QPoint(-7, 0));
        QVERIFY(Distance(sign, skin.background) > 100);
        CheckButtons(password, &dialog, stack->widget(0), skin);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstWizardSkins)
#include "tst_wizard_skins.moc"
