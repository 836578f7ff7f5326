// The library's style settings and picture buttons: defaults, OEMStyle.conf loaders, colour texts, the
// four-state button style sheet, and the picture button's state machine.
#include <QtTest>

#include "CStyleConfig.h"
#include "CVideoPicButton.h"

namespace {

// Builds a throwaway install: a bin folder and a sibling Resources folder with icons and buttons
// under it, which CStyleConfig finds from the bin path it is given; QTemporaryDir deletes the
// whole tree when the Tree goes out of scope.
struct Tree {
    QTemporaryDir dir;
    Tree()
    {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir(dir.path()).mkpath(QStringLiteral("Resources/icons"));
        QDir(dir.path()).mkpath(QStringLiteral("Resources/buttons"));
    }
    QString bin() const { return dir.path() + QStringLiteral("/bin"); }
    // Made absolute so it compares equal with the resource and icon paths that CStyleConfig
    // reports.
    QString resources() const { return QDir(dir.path()).absolutePath() + QStringLiteral("/Resources"); }
    // Writes a file under the tree's root, so "Resources/OEMStyle.conf" lands beside bin.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(dir.path() + QLatin1Char('/') + relative);
        // A failed open is recorded as a test failure, but QVERIFY only returns from this helper,
        // so the calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Eight paths to files that do not exist; the tests only read back which index the button shows, 0
// to 3 for the plain states and 4 to 7 for the checked ones.
QStringList EightPictures()
{
    QStringList images;
    for (int i = 0; i < 8; ++i)
        images << QStringLiteral("/nowhere/%1.png").arg(i);
    return images;
}

} // namespace

class TestStyleConfig : public QObject {
    Q_OBJECT

private slots:
    // Without OEMStyle.conf the built-in values hold: background 249,249,249, bar height 28,
    // one-screen button width 41, and icons under Resources/icons.
    void defaultsWithoutFiles()
    {
        Tree tree;
        CStyleConfig style(tree.bin());
        QCOMPARE(style.BackgroundColor(), QColor(249, 249, 249, 255));
        QCOMPARE(style.BarHeight(), 28);
        QCOMPARE(style.OneScreenButtonWidth(), 41);
        QCOMPARE(style.GetIconPath(QString()), tree.resources() + QStringLiteral("/icons"));
        QCOMPARE(style.GetResourcePath(), tree.resources());
        style.LoadWidgetStyle(); // no OEMStyle.conf: the colour stays
        QCOMPARE(style.BackgroundColor(), QColor(249, 249, 249, 255));
        // When the bin folder's parent has no Resources folder, the icon path comes back empty.
        CStyleConfig missing(QDir::tempPath() + QStringLiteral("/no-such-zorvik-folder/bin"));
        QVERIFY(missing.GetIconPath(QString()).isEmpty());
    }

    // Once OEMStyle.conf exists, a key it lacks reads as 0 or empty, not as the built-in default:
    // only BarHeight, flushColor and titleStyle are given here, so BarPlace, StopButtonHeight and
    // OneScreenButtonWidth drop to 0 and WidgetStyle to an empty string.
    void oemStyleLoadsWithoutDefaults()
    {
        Tree tree;
        tree.write(
            QStringLiteral("Resources/OEMStyle.conf"),
            "[Paneron_MonitoBar]\nBarHeight=40\n[Paneron_Widget]\nflushColor=10:20:30\ntitleStyle=t\n");
        CStyleConfig style(tree.bin());
        style.LoadMonitorBarStyle();
        QCOMPARE(style.BarHeight(), 40);
        QCOMPARE(style.BarPlace(), 0);
        QCOMPARE(style.StopButtonHeight(), 0);
        QCOMPARE(style.OneScreenButtonWidth(), 0);
        style.LoadWidgetStyle();
        // flushColor, written as red:green:blue, becomes the background colour.
        QCOMPARE(style.BackgroundColor(), QColor(10, 20, 30));
        QCOMPARE(style.TitleStyle(), QStringLiteral("t"));
        QCOMPARE(style.WidgetStyle(), QString());
    }

    // Rows for ParseColorText: empty text, a leading separator or no separator leave the colour
    // untouched; parts that are not numbers read as 0; numbers outside 0 to 255 are clamped, so
    // 300:-5:20 gives 255,0,20.
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("three numbers") << QStringLiteral("10:20:30") << QColor(10, 20, 30);
        QTest::newRow("empty") << QString() << QColor(1, 2, 3);
        QTest::newRow("starts with the separator") << QStringLiteral(":20:30") << QColor(1, 2, 3);
        QTest::newRow("no separator") << QStringLiteral("102030") << QColor(1, 2, 3);
        QTest::newRow("not numbers") << QStringLiteral("a:b:c") << QColor(0, 0, 0);
        QTest::newRow("out of range") << QStringLiteral("300:-5:20") << QColor(255, 0, 20);
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // Starting from 1,2,3 lets a row tell "left untouched" apart from "set to zero".
        QColor c(1, 2, 3);
        ParseColorText(text, &c);
        QCOMPARE(c, colour);
    }

    // The sheet takes each state's file name from the [Look] group of the named conf under
    // Resources/buttons and prefixes it with that folder; the normal picture comes first, and
    // passing true appends a rule hiding the menu indicator, which false leaves out.
    void buttonStyleSheet()
    {
        Tree tree;
        tree.write(QStringLiteral("Resources/buttons/PicSetting.Conf"),
                   "[Look]\nNormal=n.png\nHover=h.png\nCheck=c.png\nDisable=d.png\n");
        CStyleConfig style(tree.bin());
        const QString b = tree.resources() + QStringLiteral("/buttons/");
        const QString sheet =
            style.BuildButtonStyleSheet(QStringLiteral("Look"), true, QStringLiteral("PicSetting.Conf"));
        QVERIFY(sheet.startsWith(QStringLiteral("QToolButton{background-image:url(") + b +
                                 QStringLiteral("n.png);}")));
        QVERIFY(sheet.contains(QStringLiteral("QToolButton:checked{background-image:url(") + b +
                               QStringLiteral("c.png);}")));
        QVERIFY(sheet.endsWith(QStringLiteral("QToolButton::menu-indicator {image: None;}")));
        QVERIFY(!style.BuildButtonStyleSheet(QStringLiteral("Look"), false, QStringLiteral("PicSetting.Conf"))
                     .contains(QStringLiteral("menu-indicator")));
    }

    // Plain states with four pictures: 0 normal, 1 hover, 2 pressed, 3 disabled.
    void plainButtonFollowsTheMouse()
    {
        CVideoPicButton button;
        button.resize(40, 20);
        button.SetImageList(EightPictures().mid(0, 4));
        QCOMPARE(button.ShownState(), 0);
        button.show();
        // Pressing shows 2 even though no enter event has arrived yet.
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.ShownState(), 2);
        // The enter event marks the pointer as over the button, so the release returns to hover
        // (1) rather than to normal.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(button.ShownState(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QCOMPARE(button.ShownState(), 0);
        // SetEnabledState disables the widget itself as well as switching the picture.
        button.SetEnabledState(false);
        QCOMPARE(button.ShownState(), 3);
        QVERIFY(!button.isEnabled());
    }

    // With eight pictures and the button checked, 4 is checked-normal, 5 checked-hover and 7
    // checked-disabled.
    void checkedButtonShowsCheckedStates()
    {
        CVideoPicButton button;
        button.setCheckable(true);
        button.setChecked(true);
        button.SetImageList(EightPictures());
        QCOMPARE(button.ShownState(), 4);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(button.ShownState(), 5);
        button.SetEnabledState(false);
        QCOMPARE(button.ShownState(), 7);
        button.SetEnabledState(true);
        // Unchecking while the pointer is still over the button shows 2, and checking it again
        // shows 6, not the hover states 1 and 5.
        button.setChecked(false);
        QCOMPARE(button.ShownState(), 2);
        button.setChecked(true);
        QCOMPARE(button.ShownState(), 6);
    }

    void fewPicturesShowNothing()
    {
        CVideoPicButton button;
        // Fewer than four pictures give state -1 whatever state is asked for.
        button.SetImageList(EightPictures().mid(0, 3));
        button.SetState(0);
        QCOMPARE(button.ShownState(), -1);
        button.SetImageList(EightPictures().mid(0, 4));
        button.SetState(6); // a plain button has no checked pictures
        QCOMPARE(button.ShownState(), 0);
    }

    // In style-sheet mode the state is shown through the button's style sheet, with the font
    // colour for that state placed before the picture's url.
    void styleSheetModeWithFontColours()
    {
        CVideoPicButton button;
        // A group that is absent still switches the button to style-sheet mode.
        button.LoadImages(QStringLiteral("Absent"), true, QStringLiteral("none.conf"));
        // The absent group still leaves a list of four entries.
        QCOMPARE(button.Images().size(), 4);
        button.SetImageList(EightPictures().mid(0, 4));
        button.SetFontColors({QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff"),
                              QStringLiteral("#777777")});
        button.SetState(0);
        QCOMPARE(button.styleSheet(),
                 QStringLiteral("QToolButton{ color:#ff0000;background-image:url(/nowhere/0.png)}"));
        button.SetState(5); // a plain button has no checked pictures
        QCOMPARE(button.ShownState(), 0);
    }
};

QTEST_MAIN(TestStyleConfig)
#include "tst_styleconfig.moc"
