// The PTZ panel, the cruise editor and the picture adjustment dialog on a real X server in both skins,
// dressed as the program dresses them (the application's sheet, the live page's sheet around the
// panel): every small button of the panel shows its picture, no control is cut off or lies on
// another, the panel's frame has the skin's colour, a disabled panel shows the muted pictures, and
// the dialogs show their rows, buttons and sliders. Screenshots are saved beside the test binary
// (<widget>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CImageAdjustDialog.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CToollistdialog.h"
#include "ChannelRights.h"
#include "PtzFakes.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "SkinStyleSheet.h"
#include "TestWaits.h"

namespace {
// The panel frame's colour per skin (liveviewsheet.qss).
const QRgb kFrame[] = {qRgb(0x26, 0x28, 0x2c), qRgb(0xec, 0xee, 0xf1)};

// Pixels of the widget's rectangle in the shot that differ clearly from the colour.
int InkPixels(const QImage& shot, const QRect& rect, QRgb background)
{
    return PixelsUnlike(shot, rect, background, 90);
}
} // namespace

class TstPtzSkins : public QObject {
    Q_OBJECT

    QImage Shot(QWidget* w, const QString& name)
    {
        // Painting follows exposure and every change: take the picture once two grabs agree
        // (bounded, for a loaded machine).
        QImage shot = GrabScreen(w);
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(50);
            const QImage again = GrabScreen(w);
            if (again == shot && i >= 1)
                break;
            shot = again;
        }
        shot.save(ShotPath(name));
        return shot;
    }

private slots:
    void skins_data() { AddSkinRows(); }

    // The panel with its function area open on each page, then disabled for an idle window.
    void panel_data() { skins_data(); }
    void panel()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        FakeRequestEntry frame(true);
        // The operator steering the camera holds the PTZ right on its channel.
        CAppContext::GetInstance()->mapChannelRight = ChannelRights::AllChannels();
        LiveWindow(0, 0, 7, 1);
        QWidget page;
        page.setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/liveviewsheet.qss")));
        auto* layout = new QHBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new CPTZwnd(0, &page);
        layout->addWidget(panel);
        panel->SetCurrentWnd(0);
        panel->findChild<QPushButton*>(QStringLiteral("btnMoreFunctions"))->click();
        page.resize(212, 320); // the page's PTZ frame while the function area is shown
        page.move(100, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        const QString skinName = QLatin1String(skinRow.name);

        auto* list = panel->findChild<QComboBox*>(QStringLiteral("comFunlist"));
        auto* frameWidget = panel->findChild<QFrame*>(QStringLiteral("framePTZ"));
        for (int fn = 0; fn < list->count(); ++fn) {
            list->setCurrentIndex(fn);
            const QImage shot = Shot(&page, QStringLiteral("ptzpanel_%1_%2").arg(fn).arg(skinName));
            const QString where = ShotPath(QStringLiteral("ptzpanel_%1_%2").arg(fn).arg(skinName));
            const QRect frameRect = RectIn(frameWidget, &page);
            QVERIFY2(Distance(shot.pixel(frameRect.left() + 3, frameRect.bottom() - 3), kFrame[skinIndex]) <
                         12,
                     qPrintable(where));
            QString bad = LayoutFault(&page, page.findChildren<QPushButton*>());
            QVERIFY2(bad.isEmpty(), qPrintable(bad + QStringLiteral(" in ") + where));
            bad = LayoutFault(&page, page.findChildren<QComboBox*>());
            QVERIFY2(bad.isEmpty(), qPrintable(bad + QStringLiteral(" in ") + where));
            // The pad is whole: its frame is not squeezed below it and it lies inside the panel.
            auto* pad = panel->findChild<CPTZButtons*>();
            const QRect padRect = RectIn(pad, &page);
            QVERIFY2(QRect(QPoint(0, 0), page.size()).contains(padRect), qPrintable(where));
            QVERIFY2(pad->parentWidget()->height() >= pad->height(), qPrintable(where));
            for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(pad)})
                QVERIFY2(!padRect.intersects(RectIn(w, &page)) || w == pad, qPrintable(where));
            QVERIFY2(!RectIn(panel->findChild<QPushButton*>(QStringLiteral("btnMouse")), &page)
                          .intersects(padRect),
                     qPrintable(where));
            const QRect pageRect =
                RectIn(panel->findChild<QStackedWidget*>(QStringLiteral("FunWidget")), &page);
            QVERIFY2(pageRect.bottom() < frameRect.bottom() && pageRect.height() >= 60, qPrintable(where));
            for (QPushButton* b : page.findChildren<QPushButton*>()) {
                if (!b->isVisible() || !b->property("ptzIcon").toBool())
                    continue;
                QCOMPARE(b->size(), QSize(18, 18));
                QVERIFY2(InkPixels(shot, RectIn(b, &page), kFrame[skinIndex]) >= 12,
                         qPrintable(b->objectName() + QStringLiteral(" shows no picture in ") + where));
            }
        }
        list->setCurrentIndex(0);
        panel->findChild<QPushButton*>(QStringLiteral("btnPrewsetSet"))->click();
        Shot(&page, QStringLiteral("ptzpanel_presetedit_%1").arg(skinName));

        // An idle window: the lens pictures turn muted (still drawn, unlike the enabled ones).
        LiveWindow(0, 1, 0, 0, false);
        auto* zoom = panel->findChild<QPushButton*>(QStringLiteral("btnZoomInc"));
        const QImage live = Shot(&page, QStringLiteral("ptzpanel_live_%1").arg(skinName));
        panel->SetCurrentWnd(1);
        QVERIFY(!zoom->isEnabled());
        const QImage idle = Shot(&page, QStringLiteral("ptzpanel_idle_%1").arg(skinName));
        const QRect zoomRect = RectIn(zoom, &page);
        QVERIFY(InkPixels(idle, zoomRect, kFrame[skinIndex]) > 0);
        QVERIFY(live.copy(zoomRect) != idle.copy(zoomRect));
        LiveWindow(0, 0, 0, 0, false);
        qApp->setStyleSheet(QString());
    }

    // The cruise editor with three points: rows, row buttons and OK/Cancel inside the dialog.
    void cruiseEditor_data() { skins_data(); }
    void cruiseEditor()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        CToollistdialog editor(0);
        editor.resize(468, 387);
        editor.SetCurrentTour(2);
        editor.SetTourName(QStringLiteral("Gate round"));
        QTableWidget* table = editor.GetTourTable(3);
        table->cellWidget(0, 2)->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        table->cellWidget(0, 2)->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        editor.move(100, 100);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, kScreenWaitMs));
        const QImage shot = Shot(&editor, QStringLiteral("cruiseeditor_%1").arg(QLatin1String(skinRow.name)));
        QVERIFY(Distance(shot.pixel(6, 6), skinRow.titleBar) < 12);
        for (int row = 0; row < 3; ++row)
            for (const char* name : {"btnAdd", "btndelete"}) {
                auto* b = table->cellWidget(row, 2)->findChild<QPushButton*>(QLatin1String(name));
                const QRect r = RectIn(b, &editor);
                QVERIFY2(QRect(QPoint(0, 0), editor.size()).contains(r), name);
                QVERIFY2(InkPixels(shot, r, shot.pixel(r.topLeft())) >= 8, name);
            }
        for (const char* name : {"btnOk", "btnCancel"}) {
            auto* b = editor.findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(QRect(QPoint(0, 0), editor.size()).contains(RectIn(b, &editor)), name);
        }
        qApp->setStyleSheet(QString());
    }

    // The picture dialog: four labelled sliders and two buttons, nothing cut off.
    void imageAdjust_data() { skins_data(); }
    void imageAdjust()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        CImageAdjustDialog dialog(0);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kScreenWaitMs));
        const QImage shot = Shot(&dialog, QStringLiteral("imageadjust_%1").arg(QLatin1String(skinRow.name)));
        QVERIFY(Distance(shot.pixel(6, 6), skinRow.titleBar) < 12);
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisible() ||
                !(qobject_cast<QSlider*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)))
                continue;
            const QRect r = RectIn(w, &dialog);
            QVERIFY2(QRect(QPoint(0, 0), dialog.size()).contains(r), qPrintable(w->objectName()));
        }
        for (const char* name : {"labBrightness", "labhue", "labContrast", "labSaturation"}) {
            auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label->width() >= label->sizeHint().width(), name); // the text is not cut
            QVERIFY2(InkPixels(shot, RectIn(label, &dialog), skinRow.background) >= 10, name);
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstPtzSkins)
#include "tst_ptz_skins.moc"
