// The users and roles page on a real X server (Xvfb) in both skins, under the program's own style
// sheet: its info page and its edit page must show the skin's panels, the drawn tree icons and
// tool buttons, and the rights trees with their channels, whose tick boxes show their state on the
// selected row, and its rights check boxes, whose ticked box shows a tick on its fill; while data.xml
// cannot be read, the line over the rights trees in both languages. The screenshots are saved beside the
// test binary (userspage_<page>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "ScratchData.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "UsersFixture.h"

namespace {

const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Headquarters" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="Warehouse" OrgType="1"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="12" DevName="Gate NVR" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="4" OrgID="5"/>
    <Device ID="13" DevName="Lobby" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="0"/>
</DeviceInfo>
)";

// The page's panel colours of each skin's usersheet.qss.
struct PageSkin {
    int style;
    const char* name;
    QRgb panel;
    QRgb title;
    QRgb selection; // a selected row of the rights trees
    QRgb accent;    // the fill of a ticked check box (mystylesheet.qss)
};
const PageSkin kPageSkins[] = {
    {1, "dark", qRgb(0x2b, 0x2d, 0x31), qRgb(0x26, 0x28, 0x2c), qRgb(0x3d, 0x8b, 0xfd),
     qRgb(0x3d, 0x8b, 0xfd)},
    {2, "light", qRgb(0xf4, 0xf5, 0xf7), qRgb(0xec, 0xee, 0xf1), qRgb(0xcf, 0xe0, 0xfb),
     qRgb(0x0b, 0x66, 0xe4)},
};

// The box of a check box as its style places it, in the coordinates of top.
QRect CheckIndicator(const QCheckBox* box, const QWidget* top)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()
        ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
        .translated(box->mapTo(top, QPoint(0, 0)));
}

} // namespace

class TstUsersPageSkins : public QObject {
    Q_OBJECT
private slots:
    void pagesInBothSkins_data() { AddSkinRows(); }
    void pagesInBothSkins()
    {
        QFETCH(int, skinIndex);
        const PageSkin& skin = kPageSkins[skinIndex];
        UsersFixture fx(skin.style, true);
        const auto release = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            CDataManager::DestroyInstance();
        });
        QVERIFY(LoadScratchData(fx.Tree(), kDataXml));
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        UsersFixture::AddRole(QStringLiteral("admin"), 0xFFFF, ChannelRights::AllChannels());
        UsersFixture::AddRole(QStringLiteral("operators"), 0xE1FB,
                              {{"12:0", "3"}, {"12:1", "1"}, {"13:0", "1"}});
        UsersFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Admin1234"), QStringLiteral("admin"),
                              0xFFFF);
        UsersFixture::AddUser(QStringLiteral("bob"), QStringLiteral("bobpass12"), QStringLiteral("operators"),
                              0xC1F1, {{"12:0", "1"}, {"13:0", "1"}});

        {
            CUsersWidget page;
            page.resize(1000, 700);
            page.move(20, 20);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
            page.ui.userstree->setCurrentItem(
                page.ui.userstree->findItems(QStringLiteral("bob"), Qt::MatchRecursive).value(0));
            page.Updatewidget();
            QTest::qWait(200);
            QImage info = page.grab().toImage();
            info.save(ShotPath(QStringLiteral("userspage_info_%1").arg(QLatin1String(skin.name))));

            // The skin's panels, a drawn add button and role icon, labels of the menu rights, channels.
            const QRect panel = RectIn(page.ui.wndRightContainer, &page).adjusted(4, 60, -4, -4);
            QVERIFY(Distance(info.pixel(panel.right() - 10, panel.bottom() - 10), skin.panel) < 20);
            const QRect title = RectIn(page.ui.labTitle, &page);
            QVERIFY(Distance(info.pixel(title.right() - 5, title.center().y()), skin.title) < 20);
            QVERIFY(PixelsUnlike(info, RectIn(page.ui.btnAddRole, &page), skin.panel, 60) > 10);
            QVERIFY(PixelsUnlike(info, RectIn(page.ui.btnDel, &page), skin.panel, 60) > 10);
            QCOMPARE(page.menuLabels().size(), 8);
            QVERIFY(page.menuLabels().last()->isVisible());
            QVERIFY(PixelsUnlike(info, RectIn(page.menuLabels().last(), &page), skin.panel, 60) > 20);
            QVERIFY(!page.ui.userstree->topLevelItem(0)->icon(0).isNull());
            CUserDeviceTree* preview = page.rightsTrees(1)[0];
            QVERIFY(preview->isVisible());
            QCOMPARE(preview->treeWidget->findItems(QStringLiteral("Lobby"), Qt::MatchRecursive).size(), 1);

            page.addUser();
            page.ui.linePassword_2->setText(QStringLiteral("abc123"));
            QTest::qWait(200);
            QImage edit = page.grab().toImage();
            edit.save(ShotPath(QStringLiteral("userspage_edit_%1").arg(QLatin1String(skin.name))));
            QVERIFY(page.ui.btnSave->isVisible() && page.ui.comRole_2->isVisible());
            QVERIFY(page.menuChecks().last()->isVisible());
            // The edit page's widgets lie inside the page, none overlapping the save buttons.
            const QRect save = RectIn(page.ui.btnSave, &page);
            QVERIFY(QRect(QPoint(0, 0), page.size()).contains(save));
            QVERIFY(!RectIn(page.ui.frame_2, &page).intersects(save));
            QVERIFY(PixelsUnlike(edit, save, skin.panel, 60) > 50);
            // Two character classes light two of the three strength bars.
            const QRect bar2 = RectIn(page.ui.labGrade2_2, &page);
            const QRect bar3 = RectIn(page.ui.labGrade3_2, &page);
            QVERIFY2(bar2.width() == 50 && bar2.height() == 10,
                     qPrintable(QStringLiteral("%1x%2").arg(bar2.width()).arg(bar2.height())));
            QCOMPARE(edit.pixel(bar2.center()), qRgb(237, 70, 2));
            QCOMPARE(edit.pixel(bar3.center()), qRgb(20, 25, 30));

            // A ticked rights box carries a tick on its fill; an unticked one is not filled.
            QCheckBox* tickedCheck = page.menuChecks().first();
            QCheckBox* untickedCheck = page.menuChecks().last();
            tickedCheck->setChecked(true);
            untickedCheck->setChecked(false);
            const QImage boxes = page.grab().toImage();
            boxes.save(ShotPath(QStringLiteral("userspage_rights_%1").arg(QLatin1String(skin.name))));
            const QRect tickedBox = CheckIndicator(tickedCheck, &page).adjusted(2, 2, -2, -2);
            const QRect untickedBox = CheckIndicator(untickedCheck, &page).adjusted(2, 2, -2, -2);
            QVERIFY(!tickedBox.isEmpty());
            QVERIFY2(PixelsNear(boxes, tickedBox, skin.accent, 30) > 0, "the ticked box is not filled");
            const int tick = PixelsUnlike(boxes, tickedBox, skin.accent, 150);
            QVERIFY2(tick >= 6,
                     qPrintable(QStringLiteral("%1 pixels of a tick on the ticked box").arg(tick)));
            QCOMPARE(PixelsNear(boxes, untickedBox, skin.accent, 30), 0);

            // A click on a channel's box ticks it and turns its device partly ticked. Made the current
            // row, each box shows its state on the selection, unlike an unticked box.
            QTreeWidget* rights = page.rightsTrees(2)[0]->treeWidget;
            const QList<QTreeWidgetItem*> gate =
                rights->findItems(QStringLiteral("Gate NVR"), Qt::MatchRecursive);
            QVERIFY(gate.size() == 1 && gate[0]->childCount() == 2);
            QTreeWidgetItem* channel1 = gate[0]->child(0);
            const QRect box1 = ItemTickBox(rights, rights->visualItemRect(channel1), Qt::Unchecked, rights);
            QTest::mouseClick(rights->viewport(), Qt::LeftButton, {},
                              rights->viewport()->mapFrom(rights, box1.center()));
            QCOMPARE(channel1->checkState(0), Qt::Checked);
            QCOMPARE(gate[0]->checkState(0), Qt::PartiallyChecked);
            const auto selectedRow = [&](QTreeWidgetItem* item, const char* what) {
                rights->setCurrentItem(item);
                return GrabRow(&page, rights, rights->visualItemRect(item), item->checkState(0),
                               QStringLiteral("userspage_selected_%1_%2")
                                   .arg(QLatin1String(what), QLatin1String(skin.name)));
            };
            const RowShot ticked = selectedRow(channel1, "ticked");
            const RowShot partly = selectedRow(gate[0], "partly");
            const RowShot unticked = selectedRow(gate[0]->child(1), "unticked");
            QString fault = TickOnSelectionFault(ticked, unticked, skin.selection);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            fault = TickOnSelectionFault(partly, unticked, skin.selection);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("partly ticked: ") + fault));
        }
    }

    // While data.xml cannot be read, the rights trees of the info and the edit page, of a user and of
    // a role, show a line that the stored rights of channels not shown are kept: whole (not cut), inside
    // the tree's panel above the empty tree, drawn; in both skins and both languages, the page as wide as
    // the main window at its starting size (1024) and maximised on a 1920x1080 screen. Screenshots:
    // userspage_unreadable_<language>_<skin>_<width>_<page>.png.
    void unreadableDeviceListIsTold_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (int s = 0; s < int(std::size(kPageSkins)); ++s)
            for (const char* language : {"English", "Chinese"})
                for (const QSize size : {QSize(1024, 700), QSize(1920, 1000)})
                    QTest::addRow("%s, %s, %d", kPageSkins[s].name, language, size.width())
                        << s << QString::fromLatin1(language) << size;
    }
    void unreadableDeviceListIsTold()
    {
        QFETCH(int, skinIndex);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const PageSkin& skin = kPageSkins[skinIndex];
        UsersFixture fx(skin.style, true);
        const QString config = fx.Tree().Path(QStringLiteral("Organization/Config.ini"));
        QSettings(config, QSettings::IniFormat).setValue(QStringLiteral("System/Language"), language);
        CInitLanguage::Release();
        CInitLanguage::GetInstance()->Init(fx.Tree().Bin());
        QVERIFY(CInitLanguage::GetInstance()->SelectLanguage(config));
        const auto release = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            CDataManager::DestroyInstance();
        });
        QByteArray broken(kDataXml);
        broken[broken.indexOf("<DeviceInfo>") + 1] = '!';
        fx.Tree().Write(QStringLiteral("Organization/data.xml"), broken);
        CDataManager::DestroyInstance();
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        QVERIFY(mgr->IsDeviceFileDamaged());
        fx.Context()->LoadImages();
        QVERIFY(DressApplication());
        UsersFixture::AddRole(QStringLiteral("admin"), 0xFFFF, ChannelRights::AllChannels());
        UsersFixture::AddRole(QStringLiteral("operators"), 0xE1FB, {{"12:0", "3"}, {"13:0", "1"}});
        UsersFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Admin1234"), QStringLiteral("admin"),
                              0xFFFF);
        UsersFixture::AddUser(QStringLiteral("bob"), QStringLiteral("bobpass12"), QStringLiteral("operators"),
                              0xC1F1, {{"12:0", "1"}, {"13:0", "1"}});

        BoxAnswerer boxes; // "Exit without save?" answered OK
        CUsersWidget page;
        page.resize(size);
        page.move(0, 0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        const auto lineShown = [&](int pageNo, const char* what) {
            CUserDeviceTree* tree = page.rightsTrees(pageNo)[0];
            QVERIFY(tree->isVisible());
            const auto* line = tree->findChild<QLabel*>(QStringLiteral("labUnreadable"));
            QVERIFY2(line && line->isVisible(), what);
            QTest::qWait(100);
            const QImage shot = page.grab().toImage();
            shot.save(ShotPath(QStringLiteral("userspage_unreadable_%1_%2_%3_%4")
                                   .arg(language.toLower(), QLatin1String(skin.name))
                                   .arg(size.width())
                                   .arg(QLatin1String(what))));
            QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                     qPrintable(QStringLiteral("%1: the line needs %2 px, it has %3")
                                    .arg(QLatin1String(what))
                                    .arg(line->heightForWidth(line->width()))
                                    .arg(line->height())));
            const QRect lineRect = RectIn(line, &page);
            QVERIFY2(RectIn(tree, &page).contains(lineRect), what);
            QVERIFY2(QRect(QPoint(0, 0), page.size()).contains(lineRect), what);
            QVERIFY2(!lineRect.intersects(RectIn(tree->treeWidget, &page)), what);
            QVERIFY2(!lineRect.intersects(RectIn(tree->lineSearch, &page)), what);
            QVERIFY2(PixelsUnlike(shot, lineRect, shot.pixel(lineRect.topLeft()), 60) > 100,
                     qPrintable(QStringLiteral("%1: the line is not drawn").arg(QLatin1String(what))));
        };
        const auto select = [&](const QString& name) {
            page.ui.userstree->setCurrentItem(
                page.ui.userstree->findItems(name, Qt::MatchRecursive).value(0));
            page.Updatewidget();
        };
        for (const QString& name : {QStringLiteral("bob"), QStringLiteral("operators")}) {
            const bool user = name == QLatin1String("bob");
            select(name);
            lineShown(1, user ? "user_info" : "role_info");
            if (QTest::currentTestFailed())
                return;
            page.Updatewidgetedit();
            lineShown(2, user ? "user_edit" : "role_edit");
            if (QTest::currentTestFailed())
                return;
            page.quit();
        }
    }
};

QTEST_MAIN(TstUsersPageSkins)
#include "tst_userspage_skins.moc"
