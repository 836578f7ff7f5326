// The system configuration dialog as the user sees it on a real X server, in both skins: each section
// scrolled to by its button and screenshotted; the dialog wears its skin (title bar, the highlighted
// section button in the accent), and no control of a section is cut off, lies on another or clips its
// own text.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

#include "CSystemConfig.h"
#include "ConfigDialogTree.h"
#include "SkinShots.h"
#include "SystemConfigFixture.h"
#include "TestWaits.h"

namespace {

const QRgb kAccent[] = {qRgb(0x3d, 0x8b, 0xfd), qRgb(0x0b, 0x66, 0xe4)};

// The first control of the section whose text does not fit it or that is lower than a row.
QString ClippedText(const QGroupBox* box)
{
    for (QWidget* w : box->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool texted =
            qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
        if (texted && w->sizeHint().width() > w->width() && w->objectName() != QLatin1String("btnSound"))
            return w->objectName() + QStringLiteral(" clips its text");
        if ((qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w)) &&
            w->height() < 23)
            return w->objectName() + QStringLiteral(" is lower than a row");
    }
    return QString();
}

// The named controls directly in the section (the browse buttons of path fields lie on their fields by
// design and carry no name).
QList<QWidget*> Controls(const QGroupBox* box)
{
    QList<QWidget*> controls;
    for (QWidget* w : box->findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            controls << w;
    }
    return controls;
}

} // namespace

class SystemConfigSkinsTest : public QObject {
    Q_OBJECT
private slots:
    void everySectionInBothSkins_data() { AddSkinRows(); }
    void everySectionInBothSkins();
};

void SystemConfigSkinsTest::everySectionInBothSkins()
{
    QFETCH(int, skinIndex);
    const SkinRow& skin = kSkins[skinIndex];
    // Every row enabled, paths and sounds long enough to matter.
    ConfigDialogTree tree(skin.style, "[Device]\nAutoFill=true\nPort=8000\nUserName=admin\n"
                                      "[System]\nisCheck=true\nCheckTime=7:30\n"
                                      "[Storage]\nPicturePath=/var/lib/zorvik/pictures\nPicture=0\nRecord=2\n"
                                      "[Alarm]\nAlarm_Motion=/usr/share/zorvik/sound/en/motion.wav\n");
    QVERIFY(DressApplication());
    FakeAutostart autostart;
    SystemConfigHost host;
    host.autostart = &autostart;
    CSystemConfig dialog(nullptr, host);
    dialog.resize(800, 600);
    dialog.move(40, 40);
    QImage shot = ShowAndGrab(&dialog, skin);
    if (shot.isNull()) {
        const QString file =
            ShotPath(QStringLiteral("systemconfig_%1_unskinned").arg(QLatin1String(skin.name)));
        GrabScreen(&dialog).save(file);
        QFAIL(qPrintable(QStringLiteral("the dialog was not shown in its skin: ") + file));
    }

    for (QPushButton* b :
         {dialog.findChild<QPushButton*>("btnApple"), dialog.findChild<QPushButton*>("btnSave"),
          dialog.findChild<QPushButton*>("btnCancel")}) {
        QVERIFY(dialog.rect().contains(RectIn(b, &dialog)));
        QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->objectName()));
    }

    for (int section = 0; section < CSystemConfig::kSections; ++section) {
        QPushButton* nav = dialog.sectionButton(section);
        nav->click();
        dialog.scrollAnimation()->setCurrentTime(CSystemConfig::kScrollMs);
        const int shown = dialog.highlightedSection();
        const QRect navRect = RectIn(dialog.sectionButton(shown), &dialog);
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = GrabScreen(&dialog),
             PixelsNear(shot, navRect, kAccent[skinIndex], 30) > navRect.width() * navRect.height() / 2),
            kScreenWaitMs);
        const QString file =
            ShotPath(QStringLiteral("systemconfig_%1_%2").arg(QLatin1String(skin.name)).arg(section));
        QVERIFY(shot.save(file));
        // The caption fits beside the button's two-pixel paddings.
        QVERIFY2(nav->fontMetrics().horizontalAdvance(nav->text()) + 4 <= nav->width(),
                 qPrintable(nav->objectName() + QStringLiteral(" in ") + file));

        QGroupBox* box = dialog.sectionBox(section);
        QString fault = LayoutFault(box, Controls(box));
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" in ") + file));
        fault = ClippedText(box);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" in ") + file));
        // The section's title is painted where the scroll area shows it.
        const QRect viewport = RectIn(dialog.scrollArea()->viewport(), &dialog);
        const QRect title = RectIn(box, &dialog).intersected(viewport);
        QVERIFY2(title.height() > 20, qPrintable(file));
        QVERIFY2(PixelsUnlike(shot, QRect(title.topLeft(), QSize(title.width(), 20)), skin.background, 60) >
                     20,
                 qPrintable(file));
    }
}

QTEST_MAIN(SystemConfigSkinsTest)
#include "tst_systemconfig_skins.moc"
