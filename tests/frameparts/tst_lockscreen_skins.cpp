// The lock screen on a real X server (Xvfb) in both skins: the skin's title bar without a close
// button, the prompt and the password field side by side and readable, the OK button, and after a
// wrong attempt the red message. The screenshots are saved beside the test binary
// (lockscreen_<skin>.png, lockscreen_error_<skin>.png) for a look by eye.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "CLockDialog.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

class NoPassword : public IPasswordCheck {
public:
    bool IsUserPassword(const QString&, const QString&) override { return false; }
};

} // namespace

class TstLockScreenSkins : public QObject {
    Q_OBJECT
private slots:
    void lockScreen_data() { AddSkinRows(); }
    void lockScreen()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        NoPassword check;
        CLockDialog dialog(QStringLiteral("admin"), check);
        dialog.resize(325, 169);
        dialog.move(200, 150);
        QImage shot = ShowAndGrab(&dialog, skinRow);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(ShotPath(QStringLiteral("lockscreen_") + QLatin1String(skinRow.name))));
        QCOMPARE(shot.size(), QSize(325, 169));

        const QPoint backgroundPoint(6, dialog.height() - 7);
        QVERIFY(Distance(shot.pixel(backgroundPoint), skinRow.background) < 12);
        // The title text is drawn; the right end of the title bar holds no close button.
        QVERIFY(PixelsUnlike(shot, QRect(8, 4, 150, 20), skinRow.titleBar, 120) >= 10);
        QCOMPARE(PixelsUnlike(shot, QRect(dialog.width() - 40, 2, 38, 22), skinRow.titleBar, 40), 0);

        auto* prompt = dialog.findChild<QLabel*>(QStringLiteral("labPassword"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("linePassword"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        auto* error = dialog.findChild<QLabel*>(QStringLiteral("labError"));
        const QRect dialogRect = dialog.rect();
        for (QWidget* w : std::initializer_list<QWidget*>{prompt, edit, ok, error})
            QVERIFY2(dialogRect.contains(RectIn(w, &dialog)), qPrintable(w->objectName()));
        // The prompt is shown whole, beside a field wide enough to type in, without overlap.
        QVERIFY(prompt->width() >= prompt->sizeHint().width());
        QVERIFY(PixelsUnlike(shot, RectIn(prompt, &dialog), skinRow.background, 120) >= 30);
        QVERIFY(edit->width() >= 80);
        QVERIFY(!RectIn(prompt, &dialog).intersects(RectIn(edit, &dialog)));
        QVERIFY(!RectIn(edit, &dialog).intersects(RectIn(ok, &dialog)));
        const QRect editInside = RectIn(edit, &dialog).adjusted(4, 4, -4, -4);
        QVERIFY(Distance(shot.pixel(editInside.center()), skinRow.background) > 20);
        // The OK button: its caption drawn.
        QVERIFY(PixelsUnlike(shot, RectIn(ok, &dialog).adjusted(3, 3, -3, -3),
                             shot.pixel(RectIn(ok, &dialog).topLeft() + QPoint(4, 4)), 150) >= 10);

        // A wrong attempt: a red message, and the typed characters shown as bullets.
        edit->setText(QStringLiteral("wrong"));
        ok->click();
        QVERIFY(!error->text().isEmpty());
        QVERIFY(error->width() >= error->sizeHint().width());
        QTRY_VERIFY_WITH_TIMEOUT((shot = GrabScreen(&dialog), RedPixels(shot, RectIn(error, &dialog)) >= 10),
                                 kScreenWaitMs);
        QVERIFY(shot.save(ShotPath(QStringLiteral("lockscreen_error_") + QLatin1String(skinRow.name))));
        QVERIFY(PixelsUnlike(shot, editInside,
                             shot.pixel(editInside.center() + QPoint(editInside.width() / 2 - 2, 0)),
                             100) >= 6);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstLockScreenSkins)
#include "tst_lockscreen_skins.moc"
