// The e-map's screens on a real X server in both skins: the E-Map page with a map of cameras, an alarm
// input and a link, the viewer with its tree, the add-picture dialog and the live pop-up. Each is
// screenshotted beside the test binary (emapskins-*-dark.png, -light.png) and checked by its pixels:
// the map picture on the screen, the hot spots' dark labels on it, styled buttons, and no widget of a
// dialog cut off or lying on another.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CMapView.h"
#include "CThumbnail.h"
#include "CViewDialog.h"
#include "EmapFile.h"
#include "EmapFixture.h"
#include "ScreenPixels.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

const QColor kFloor(70, 150, 90);

QByteArray Map(int dev)
{
    return QStringLiteral(R"(<EMAPDATA><GlobalID id="10002"/><IMGINFO>
<IMG id="10001" name="Ground floor" image="floor.png" desc="the ground floor" parentid="0"/>
<IMG id="10002" name="Yard" image="yard.png" desc="" parentid="0"/></IMGINFO><MAPINFO>
<SCENE id="10001"><IDEV id="%1" channel="0" channelType="1" posx="300" posy="200"/>
<IDEV id="%1" channel="1" channelType="1" posx="520" posy="200"/>
<IDEV id="%1" channel="0" channelType="0" posx="300" posy="380"/>
<IIMG id="10002" posx="520" posy="380" name="Yard"/></SCENE><SCENE id="10002"/></MAPINFO></EMAPDATA>)")
        .arg(dev)
        .toUtf8();
}

// The picture once two grabs agree (painting follows every change), bounded.
QImage Settled(const QWidget* w)
{
    QImage shot = GrabScreen(w);
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QImage again = GrabScreen(w);
        if (again == shot)
            break;
        shot = again;
    }
    return shot;
}

// The hot spots of the shown map each show a dark label with light text on the picture.
void CheckSpots(const QImage& shot, const QWidget* top, CMapView* view)
{
    for (CMapLabelItem* spot : view->currentScene()->itemMap()) {
        const QPoint at = view->viewport()->mapTo(top, view->mapFromScene(spot->pos()));
        const QRect label(at + QPoint(14, -16), QSize(qMin(40, spot->textRect().width()), 12));
        QVERIFY2(PixelsUnlike(shot, label, kFloor.rgb(), 60) > 40, qPrintable(spot->text()));
        // The icon is drawn.
        QVERIFY2(DistinctColours(shot, QRect(at + QPoint(-8, -18), QSize(16, 14))) > 3,
                 qPrintable(spot->text()));
    }
}

} // namespace

class TstEmapSkins : public QObject {
    Q_OBJECT

private slots:
    void screens_data() { AddSkinRows(); }
    void screens()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        EmapFixture fixture(skin.style);
        QVERIFY(DressApplication());
        const int dev = EmapFixture::AddDevice("Gate", "10.0.0.7", true);
        fixture.DrawPicture(QStringLiteral("floor.png"), 800, 560, kFloor);
        fixture.DrawPicture(QStringLiteral("yard.png"), 640, 480, QColor(60, 80, 170));
        fixture.WriteMapInfo(Map(dev));
        const auto shot = [&](const QString& name) {
            return ShotPath(QStringLiteral("emapskins-%1-%2").arg(name, QLatin1String(skin.name)));
        };

        // The editor page with the floor's map.
        CEMapEditPage page;
        page.resize(1200, 800);
        page.move(20, 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.switchMapScene(page.document()->FindPicture(10001)));
        page.view()->thumbnail()->button()->click();
        QImage editor = Settled(&page);
        editor.save(shot(QStringLiteral("editor")));
        const QRect viewRect = RectIn(page.view(), &page);
        QVERIFY(PixelsNear(editor, viewRect, kFloor.rgb(), 30) > viewRect.width() * viewRect.height() / 5);
        CheckSpots(editor, &page, page.view());
        if (QTest::currentTestFailed())
            return;
        // The buttons carry their texts on their own ground; the list shows both pictures.
        for (QToolButton* b : {page.saveBtn, page.clearBtn, page.backBtn, page.newMapSource}) {
            const QRect r = RectIn(b, &page);
            QVERIFY2(DistinctColours(editor, r) > 4, qPrintable(b->objectName()));
            QVERIFY2(page.rect().contains(r), qPrintable(b->objectName()));
        }
        QCOMPARE(page.pictureList()->count(), 2);
        QVERIFY(DistinctColours(editor, RectIn(page.pictureList(), &page)) > 10);
        // The thumbnail, expanded, shows the picture in the view's corner.
        const QRect thumb = RectIn(page.view()->thumbnail(), &page);
        QCOMPARE(thumb.size(), QSize(201, page.view()->thumbnail()->thumbHeight() + 1));
        QVERIFY(PixelsNear(editor, thumb, kFloor.rgb(), 40) > thumb.width() * thumb.height() / 4);

        // The viewer with its tree.
        CEMapDlg viewer(nullptr, false);
        viewer.move(40, 40);
        const QImage first = ShowAndGrab(&viewer, skin);
        QVERIFY2(!first.isNull(), "the viewer was never shown in its skin");
        viewer.onTreeItemClicked(viewer.tree()->topLevelItem(0));
        viewer.tree()->expandAll();
        const QImage shown = Settled(&viewer);
        shown.save(shot(QStringLiteral("viewer")));
        const QRect viewerMap = RectIn(viewer.view(), &viewer);
        QVERIFY(PixelsNear(shown, viewerMap, kFloor.rgb(), 30) > viewerMap.width() * viewerMap.height() / 5);
        CheckSpots(shown, &viewer, viewer.view());
        QVERIFY(DistinctColours(shown, RectIn(viewer.tree(), &viewer)) > 6);
        viewer.hide();

        // The add-picture dialog.
        CEditMapSources add;
        add.move(60, 60);
        add.mapName->setText(QStringLiteral("Ground floor"));
        const QImage dialog = ShowAndGrab(&add, skin);
        QVERIFY2(!dialog.isNull(), "the add-picture dialog was never shown in its skin");
        Settled(&add).save(shot(QStringLiteral("addpicture")));
        const QList<QWidget*> fields{static_cast<QWidget*>(add.filepath),
                                     add.browse,
                                     add.mapName,
                                     add.descriptionEdit,
                                     add.btnOk,
                                     add.cancel};
        const QString fault = LayoutFault(&add, fields);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (QLabel* label : add.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^label"))))
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        add.hide();

        // The live pop-up with a picture of the renderer.
        CViewDialog popup;
        popup.resize(300, 200);
        popup.move(100, 100);
        QImage frame(352, 288, QImage::Format_RGB888);
        frame.fill(QColor(200, 120, 40));
        popup.Present(frame);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        const QImage live = Settled(&popup);
        live.save(shot(QStringLiteral("popup")));
        QVERIFY(PixelsNear(live, live.rect(), qRgb(200, 120, 40), 20) > 300 * 200 * 9 / 10);
    }
};

QTEST_MAIN(TstEmapSkins)
#include "tst_emap_skins.moc"
