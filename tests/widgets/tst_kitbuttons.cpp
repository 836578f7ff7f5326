// Picture buttons, labels and actions: the frame an icon button shows in each state, the tile's
// hover and empty painting, double-click signals, the label's colour and the remembering action.
#include <QMenu>
#include <QStyle>
#include <QtTest>

#include "CAction.h"
#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CIconButton.h"
#include "CMyLabel.h"
#include "CPictureToolButton.h"
#include "SkinFixture.h"
#include "WidgetEvents.h"

namespace {

// A four-frame strip whose frame i is filled with grey level 10 * (i + 1).
QString WriteStrip(const ScratchTree& tree)
{
    // The frames lie side by side, 20 by 20 each, in greys 10, 20, 30 and 40. A pixel's grey
    // therefore tells which frame a button is showing.
    QImage strip(80, 20, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                strip.setPixel(20 * i + x, y, qRgb(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));
    // The file is written under the fixture's tree so that each test gets a strip of its own.
    const QString path = tree.Path(QStringLiteral("strip.png"));
    strip.save(path);
    return path;
}

} // namespace

class TstKitButtons : public QObject {
    Q_OBJECT
private slots:
    // The style number goes to SkinFixture. The normal frame depends on it, 0 for style 1 and 3
    // for style 2, while hover shows frame 1 and press frame 2 in both.
    void iconButtonFrames_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("normal");
        QTest::newRow("dark") << 1 << 0;
        QTest::newRow("light") << 2 << 3;
    }
    void iconButtonFrames()
    {
        QFETCH(int, style);
        QFETCH(int, normal);
        SkinFixture skin(style);
        CIconButton button;
        button.resize(40, 30);
        QCOMPARE(button.normalFrame(), normal);
        button.setIconPath(WriteStrip(skin.Tree()));
        QCOMPARE(button.shownFrame(), normal);
        // Pixel (5,5) of the icon must be the grey of the normal frame; for style 2 that is 10 *
        // (3 + 1) = 40. This shows the icon is cut from that frame and not only indexed.
        QCOMPARE(button.icon().pixmap(20, 20).toImage().pixel(5, 5),
                 qRgb(10 * (normal + 1), 10 * (normal + 1), 10 * (normal + 1)));
        // SendEnter and SendLeave deliver hover events directly, since the test moves no real
        // cursor.
        SendEnter(&button);
        QCOMPARE(button.shownFrame(), 1);
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(button.shownFrame(), 2);
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(button.shownFrame(), 1);
        SendLeave(&button);
        QCOMPARE(button.shownFrame(), normal);
    }

    void pressDragOutRelease()
    {
        SkinFixture skin(1);
        CIconButton button;
        button.resize(40, 30);
        button.setIconPath(WriteStrip(skin.Tree()));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        SendEnter(&button);
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        SendLeave(&button);
        // The release at (100,100) falls outside the 40 by 30 button. So no click is emitted, and
        // the frame goes back to the normal one, 0 for style 1.
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QCOMPARE(button.shownFrame(), 0);
        QCOMPARE(clicked.count(), 0);
    }

    void checkedButtonShowsHoverUntilLeft()
    {
        SkinFixture skin(2);
        CIconButton button;
        button.resize(40, 30);
        button.setCheckable(true);
        button.setIconPath(WriteStrip(skin.Tree()));
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); // not hovered
        QVERIFY(button.isChecked());
        // After the click the checked button shows the hover frame 1 even though no enter was
        // sent; only the leave brings back style 2's normal frame 3.
        QCOMPARE(button.shownFrame(), 1);
        SendLeave(&button);
        QCOMPARE(button.shownFrame(), 3);
    }

    void withoutStripOrDisabledNothingChanges()
    {
        SkinFixture skin(1);
        CIconButton plain;
        const QIcon own = plain.style()->standardIcon(QStyle::SP_DialogOkButton);
        plain.setIcon(own);
        SendEnter(&plain);
        QTest::mousePress(&plain, Qt::LeftButton);
        // Without a strip, shownFrame is -1 and the icon keeps its cache key, so enter and press
        // leave the icon that was set alone.
        QCOMPARE(plain.shownFrame(), -1);
        QCOMPARE(plain.icon().cacheKey(), own.cacheKey());
        CIconButton disabled;
        disabled.setIconPath(WriteStrip(skin.Tree()));
        disabled.setEnabled(false);
        SendEnter(&disabled);
        // A disabled button ignores the enter and keeps frame 0.
        QCOMPARE(disabled.shownFrame(), 0);
    }

    void pictureTile()
    {
        SkinFixture skin(1);
        CPictureToolButton tile;
        tile.resize(100, 110);
        QSignalSpy stay(&tile, &CPictureToolButton::sig_mousestay);
        QSignalSpy leave(&tile, &CPictureToolButton::sig_mouseleave);
        tile.setText(QStringLiteral("Live View"));
        // PaintsSomething is false for a caption alone: the tile paints only once it has a
        // picture.
        QVERIFY(!PaintsSomething(&tile)); // a caption without a picture paints nothing
        QImage picture(140, 70, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = skin.Tree().Path(QStringLiteral("tile.png"));
        picture.save(path);
        tile.setImage(path);
        QVERIFY(PaintsSomething(&tile));
        SendEnter(&tile);
        QVERIFY(tile.isHovered());
        // Each enter emits sig_mousestay once and each leave sig_mouseleave once, alongside
        // isHovered.
        QCOMPARE(stay.count(), 1);
        SendLeave(&tile);
        QVERIFY(!tile.isHovered());
        QCOMPARE(leave.count(), 1);
    }

    // The caption font depends on both the skin type and the language; every row expects bold.
    void tileCaptionFont_data()
    {
        QTest::addColumn<int>("skinType");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::newRow("dark") << 1 << 0 << QStringLiteral("微软雅黑") << 11;
        QTest::newRow("dark, second language") << 1 << 1 << QStringLiteral("微软雅黑") << 11;
        QTest::newRow("light") << 2 << 0 << QStringLiteral("宋体") << 10;
        QTest::newRow("light, second language") << 2 << 1 << QStringLiteral("Arial") << 10;
    }
    void tileCaptionFont()
    {
        QFETCH(int, skinType);
        QFETCH(int, language);
        QFETCH(QString, family);
        QFETCH(int, points);
        const QFont font = CPictureToolButton::CaptionFont(skinType, language);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), points);
        QVERIFY(font.bold());
    }

    void doubleClicks()
    {
        CDoubleButton button;
        CDoubleLabel label;
        QSignalSpy buttonSpy(&button, &CDoubleButton::doubleclick);
        QSignalSpy labelSpy(&label, &CDoubleLabel::sig_openedit);
        // One double click must give exactly one signal, even though mouseDClick also sends the
        // press and release around it.
        QTest::mouseDClick(&button, Qt::LeftButton);
        QTest::mouseDClick(&label, Qt::LeftButton);
        QCOMPARE(buttonSpy.count(), 1);
        QCOMPARE(labelSpy.count(), 1);
    }

    void labelColours()
    {
        // Of the values tried, only 1 gives the light grey; 2 and 0 both give the dark colour.
        QCOMPARE(CMyLabel::TextColour(1), QColor(220, 220, 220));
        QCOMPARE(CMyLabel::TextColour(2), QColor(33, 33, 33));
        QCOMPARE(CMyLabel::TextColour(0), QColor(33, 33, 33));
        SkinFixture skin(1);
        CMyLabel label;
        label.resize(120, 24);
        label.setText(QStringLiteral("12:00:00"));
        QCOMPARE(label.text(), QStringLiteral("12:00:00"));
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        label.render(&image);
        // Rendering onto black and finding one pixel of exactly (220,220,220) shows the text is
        // drawn in skin 1's colour.
        QVERIFY(AnyPixel(image, image.rect(), [](QRgb p) { return p == qRgb(220, 220, 220); }));
    }

    void actionRemembersItsTrigger()
    {
        QMenu menu;
        auto* chosen = new CAction(QStringLiteral("Close"), &menu);
        auto* other = new CAction(QStringLiteral("Close others"), &menu);
        menu.addAction(chosen);
        menu.addAction(other);
        QCOMPARE(chosen->text(), QStringLiteral("Close"));
        // isTriggered belongs to each action: it becomes true only on that action's own trigger
        // and stays true after a second trigger.
        QVERIFY(!chosen->isTriggered());
        chosen->trigger();
        QVERIFY(chosen->isTriggered());
        QVERIFY(!other->isTriggered());
        chosen->trigger();
        QVERIFY(chosen->isTriggered());
    }
};

QTEST_MAIN(TstKitButtons)
#include "tst_kitbuttons.moc"
