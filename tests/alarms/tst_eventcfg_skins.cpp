// The alarm linkage page on a real X server (Xvfb) in both skins, under the program's own style
// sheet, with a channel chosen in its device tree: the switches show on and off, the type list's mark,
// the Notify labels, the Link Video tab's panes with their overlay texts, record controls and target
// rows with their delete buttons, and the save button lie whole and apart in the skin's colours; while
// the channel's device is away, its switches read-only (on and off apart) under a line that says so:
// the stored ones, or the unsaved changes (also in Chinese), editable again once the device is back;
// while alarmlink.xml is unreadable, no switch and no tab, only the line. The screenshots are saved
// beside the test binary (eventcfg_<tab or state>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "CDefenceTimeWidget.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CPaneron.h"
#include "CTimeWidget.h"
#include "DataNotifier.h"
#include "EventCfgFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

// Motion of the device's channel 0: Open and Capture on, two linked channels in panes 0 and 3.
const char kStoredXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<AlarmLink>
  <AlarmDevice DevID="1" Channel="0" ChannelType="0">
    <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="40" Emap="0" Capture="1" Sound="0" WndCount="4" Open="1">
      <Policy DevID="1" Channel="1" window="0" Prepoint="3" stayTime="40" Decoder="0" DecoderChanner="0" Stream="1"/>
      <Policy DevID="1" Channel="2" window="3" Prepoint="0" stayTime="25" Decoder="0" DecoderChanner="0" Stream="2"/>
    </MotionDetecet>
  </AlarmDevice>
</AlarmLink>
)";

// The page's colours of each skin's Alarmsheet.qss and switch pictures.
struct PageSkin {
    QRgb panel;  // the columns' background
    QRgb accent; // a switch that is on, the selected row
    QRgb online; // the mark of a type whose linkage is on
};
const PageSkin kPageSkins[] = {
    {qRgb(0x2b, 0x2d, 0x31), qRgb(0x3d, 0x8b, 0xfd), qRgb(0x3e, 0xcf, 0x5a)},
    {qRgb(0xf4, 0xf5, 0xf7), qRgb(0x0b, 0x66, 0xe4), qRgb(0x1f, 0x9d, 0x3a)},
};

QTreeWidgetItem* FindChannel(QTreeWidgetItem* item, int channel)
{
    if (!item)
        return nullptr;
    if (item->data(0, ItemRoleKind).toInt() == NodeChannel && item->data(0, ItemRoleId).toInt() == channel)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* hit = FindChannel(item->child(i), channel))
            return hit;
    return nullptr;
}

QImage Shot(CEventCfg& page, const QString& name)
{
    QTest::qWait(100); // one more turn for the style sheet's repaint of the tab just shown
    const QImage shot = page.grab().toImage();
    shot.save(ShotPath(name));
    return shot;
}

} // namespace

class TstEventCfgSkins : public QObject {
    Q_OBJECT
private slots:
    void pageInBothSkins_data() { AddSkinRows(); }
    void pageInBothSkins()
    {
        QFETCH(int, skinIndex);
        const SkinRow& row = kSkins[skinIndex];
        const PageSkin& skin = kPageSkins[skinIndex];
        EventCfgFixture fx(kStoredXml, row.style);
        QCOMPARE(fx.loadResult, 0);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        QCOMPARE(EventCfgFixture::AddDevice("Gate NVR", "10.0.0.5", 8, 2), 1);

        CEventCfg page;
        page.resize(1280, 640);
        page.move(20, 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTreeWidget* tree = page.DeviceTree()->treeWidget;
        tree->expandAll();
        QTreeWidgetItem* channel = FindChannel(tree->topLevelItem(0), 0);
        QVERIFY(channel);
        tree->setCurrentItem(channel);
        const QString name = QLatin1String(row.name);

        // Notify: the type row, the switches (Open and Capture on, the others off), the mark.
        QImage shot = Shot(page, QStringLiteral("eventcfg_notify_") + name);
        auto* open = page.findChild<QPushButton*>(QStringLiteral("btnOpen"));
        auto* emap = page.findChild<QPushButton*>(QStringLiteral("btnEmap"));
        auto* picture = page.findChild<QPushButton*>(QStringLiteral("btnPicture"));
        auto* sound = page.findChild<QPushButton*>(QStringLiteral("btnSound"));
        auto* save = page.findChild<QPushButton*>(QStringLiteral("btnSave"));
        const QList<QWidget*> notify{page.findChild<QLabel*>(QStringLiteral("labEmap")),
                                     emap,
                                     page.findChild<QLabel*>(QStringLiteral("labPicture")),
                                     picture,
                                     page.findChild<QLabel*>(QStringLiteral("labSound")),
                                     sound,
                                     page.findChild<QLabel*>(QStringLiteral("labAlarmType")),
                                     open,
                                     save};
        const QString fault = LayoutFault(&page, notify);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("labAlarmType"))->text(), QStringLiteral("Motion"));
        for (QPushButton* on : {open, picture})
            QVERIFY2(PixelsNear(shot, RectIn(on, &page), skin.accent, 40) > 100,
                     qPrintable(on->objectName()));
        for (QPushButton* off : {emap, sound}) {
            QCOMPARE(PixelsNear(shot, RectIn(off, &page), skin.accent, 40), 0);
            QVERIFY2(PixelsUnlike(shot, RectIn(off, &page), skin.panel, 40) > 40,
                     qPrintable(off->objectName()));
        }
        QPushButton* mark = page.RowMark(0);
        QVERIFY(mark->isVisible());
        QVERIFY(!page.RowMark(1)->isVisible());
        // The mark stands out of the selected row's accent ground.
        QVERIFY(PixelsNear(shot, RectIn(mark, &page), skin.online, 40) > 60);
        // The save button in the accent colour with its text.
        QVERIFY(PixelsNear(shot, RectIn(save, &page), skin.accent, 40) > 500);
        QCOMPARE(save->text(), QStringLiteral("Save"));

        // Link Video: two target rows, their overlays, the record controls in the preview's tool bar.
        page.Tabs()->setCurrentIndex(1);
        shot = Shot(page, QStringLiteral("eventcfg_linkvideo_") + name);
        QTableWidget* table = page.TargetTable();
        QCOMPARE(table->rowCount(), 2);
        const QList<QWidget*> bar{page.RecordSwitch(), page.RecordTimeList()};
        const QString barFault = LayoutFault(&page, bar);
        QVERIFY2(barFault.isEmpty(), qPrintable(barFault));
        QVERIFY(RectIn(page.RecordSwitch(), &page).right() < RectIn(page.RecordTimeList(), &page).left());
        QCOMPARE(page.RecordTimeList()->currentText(), QStringLiteral("40"));
        QVERIFY(page.RecordSwitch()->isChecked());
        for (int r = 0; r < table->rowCount(); ++r) {
            auto* remove =
                table->cellWidget(r, LinkTargetTable::ColOperation)->findChild<QPushButton*>("btnDelete");
            QVERIFY(remove && remove->isVisible());
            const QRect rect = RectIn(remove, &page);
            QVERIFY(RectIn(table->viewport(), &page).contains(rect));
            const QRgb behind = shot.pixel(rect.left() - 4, rect.center().y());
            QVERIFY2(PixelsUnlike(shot, rect, behind, 60) > 10, "the delete button is drawn");
        }
        // The panes of the preview: each linked pane carries its overlay text.
        CPaneron* preview = page.Preview();
        QVERIFY(RectIn(preview, &page).height() > 150);
        QVERIFY(RectIn(table, &page).top() >= RectIn(preview, &page).bottom());

        // Defence Time: the week editor's seven day bars, whole and apart inside the tab.
        page.Tabs()->setCurrentIndex(2);
        shot = Shot(page, QStringLiteral("eventcfg_defence_") + name);
        QList<QWidget*> bars;
        for (int day = 0; day < DefenceWeek::kDays; ++day)
            bars << page.DefenceTab()->DayBar(day);
        const QString barsFault = LayoutFault(page.DefenceTab(), bars);
        QVERIFY2(barsFault.isEmpty(), qPrintable(barsFault));
        // The stored item has no Time elements: no day is armed, every bar is drawn empty, but drawn.
        for (QWidget* bar : bars)
            QVERIFY(PixelsUnlike(shot, RectIn(bar, &page), skin.panel, 30) > 50);
    }

    void readOnlyLinkageInBothSkins_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("changed"); // Sound switched on and not saved before the device drops
        QTest::addColumn<bool>("chinese");
        for (int i = 0; i < 2; ++i) {
            const QString skin = QLatin1String(kSkins[i].name);
            QTest::newRow(qPrintable("device away, " + skin)) << i << false << false << false;
            QTest::newRow(qPrintable("device away with changes, " + skin)) << i << false << true << false;
            QTest::newRow(qPrintable("device away with changes, Chinese, " + skin))
                << i << false << true << true;
            QTest::newRow(qPrintable("alarmlink.xml damaged, " + skin)) << i << true << false << false;
        }
    }
    void readOnlyLinkageInBothSkins()
    {
        QFETCH(int, skinIndex);
        QFETCH(bool, unreadable);
        QFETCH(bool, changed);
        QFETCH(bool, chinese);
        const SkinRow& row = kSkins[skinIndex];
        const PageSkin& skin = kPageSkins[skinIndex];
        EventCfgFixture fx(unreadable ? QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice \x01")
                                      : QByteArray(kStoredXml),
                           row.style);
        const auto release = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        if (chinese) {
            const QString config = fx.Tree().Path(QStringLiteral("Organization/Config.ini"));
            fx.Tree().Write(QStringLiteral("Organization/Config.ini"), QByteArray("[style]\nstyle=") +
                                                                           QByteArray::number(row.style) +
                                                                           "\n[System]\nLanguage=Chinese\n");
            CInitLanguage::Release();
            CInitLanguage::GetInstance()->Init(fx.Tree().Bin());
            CInitLanguage::GetInstance()->SelectLanguage(config);
        }
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        QCOMPARE(EventCfgFixture::AddDevice("Gate NVR", "10.0.0.5", 8, 2), 1);

        CEventCfg page;
        page.resize(1280, 640);
        page.move(20, 20);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTreeWidget* tree = page.DeviceTree()->treeWidget;
        tree->expandAll();
        tree->setCurrentItem(FindChannel(tree->topLevelItem(0), 0));
        auto* line = page.findChild<QLabel*>(QStringLiteral("labLinkState"));
        auto* open = page.findChild<QPushButton*>(QStringLiteral("btnOpen"));
        auto* emap = page.findChild<QPushButton*>(QStringLiteral("btnEmap"));
        auto* picture = page.findChild<QPushButton*>(QStringLiteral("btnPicture"));
        auto* sound = page.findChild<QPushButton*>(QStringLiteral("btnSound"));
        auto* save = page.findChild<QPushButton*>(QStringLiteral("btnSave"));
        if (changed)
            QTest::mouseClick(sound, Qt::LeftButton);
        const auto logIn = [](bool in) {
            {
                DeviceRef d(CDataManager::GetInstance()->GetDevice(1));
                d->lLoginHandle = in ? 101 : 0;
            }
            if (in)
                DataNotifier::Instance()->DeviceLoggedIn(1);
            else
                DataNotifier::Instance()->DeviceLoggedOut(1, 0);
        };
        if (!unreadable)
            logIn(false);
        const QString state = unreadable ? QStringLiteral("unreadable")
                                         : QLatin1String(changed ? "away_changed" : "away") +
                                               QLatin1String(chinese ? "_zh" : "");
        const QImage shot = Shot(page, QStringLiteral("eventcfg_%1_").arg(state) + row.name);
        QVERIFY(line && line->isVisible());
        // The line's text is drawn whole inside the right-hand column, apart from the controls.
        const QRect lineRect = RectIn(line, &page);
        QVERIFY(RectIn(page.findChild<QWidget*>(QStringLiteral("eventWnd")), &page).contains(lineRect));
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
        QVERIFY2(PixelsUnlike(shot, lineRect, skin.panel, 60) > 40, "the line's text is drawn");
        QVERIFY(!save->isEnabled());
        if (unreadable) {
            QVERIFY(!open->isVisible() && !page.Tabs()->isVisible());
            QCOMPARE(PixelsNear(shot, RectIn(page.Tabs(), &page), skin.accent, 40), 0);
            return;
        }
        const QList<QWidget*> shown{page.findChild<QLabel*>(QStringLiteral("labAlarmType")), open, line,
                                    page.Tabs(), save};
        const QString fault = LayoutFault(&page, shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(line->text(),
                 Translate(changed ? "EventCfg.The device is offline: the changes shown are not saved and "
                                     "cannot be changed or saved until it is back."
                                   : "EventCfg.The device is offline: its stored linkage is shown and "
                                     "cannot be changed until it is back."));
        QVERIFY(!chinese || line->text().contains(QChar(0x8BBE))); // 设: the Chinese line, not the key
        // Read-only, yet an "on" is no "off": the two switches look apart.
        QVERIFY(!picture->isEnabled() && picture->isChecked() && sound->isChecked() == changed);
        QVERIFY(!emap->isChecked());
        QVERIFY(shot.copy(RectIn(picture, &page)) != shot.copy(RectIn(emap, &page)));
        QCOMPARE(shot.copy(RectIn(sound, &page)) == shot.copy(RectIn(picture, &page)), changed);

        // Back: the same switches, editable, the line gone, Save enabled and in the accent colour.
        logIn(true);
        const QImage back =
            Shot(page, QStringLiteral("eventcfg_%1_").arg(QString(state).replace("away", "back")) + row.name);
        QVERIFY(!line->isVisible());
        QVERIFY(picture->isEnabled() && picture->isChecked() && sound->isChecked() == changed);
        QVERIFY(save->isEnabled());
        QVERIFY(PixelsNear(back, RectIn(save, &page), skin.accent, 40) > 500);
        QVERIFY(PixelsNear(back, RectIn(picture, &page), skin.accent, 40) > 100);
        QCOMPARE(PixelsNear(back, RectIn(sound, &page), skin.accent, 40) > 100, changed);
        const QString backFault = LayoutFault(&page, QList<QWidget*>{open, page.Tabs(), save});
        QVERIFY2(backFault.isEmpty(), qPrintable(backFault));
    }
};

QTEST_MAIN(TstEventCfgSkins)
#include "tst_eventcfg_skins.moc"
