// The e-map's live pop-up on a real X server, in both skins, as the operator meets it: a click on a
// camera shows the pop-up over the map; the pop-up leaves the screen, and its stream is closed, when
// its viewer is closed and when the E-Map page's tab is left. A camera without the preview right and
// a camera of an offline device show the pop-up with the text a live pane would say, and no stream;
// a stream the live module could not open says the module's answer.
// Screenshots beside the binary (emappopup-<case>-<skin>.png).
#include <QCursor>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CInitLanguage.h"
#include "CMapView.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CViewDialog.h"
#include "ChannelRights.h"
#include "EmapFile.h"
#include "EmapFixture.h"
#include "Inner_Msg_ID.h"
#include "LogicMessages.h"
#include "ScreenPixels.h"
#include "SkinShots.h"

namespace {

const QColor kFloor(70, 150, 90);
const QColor kLive(200, 120, 40); // the picture the renderer hands the pop-up
constexpr int kScreenWaitMs = 5000;

QByteArray Map(int dev, int offline)
{
    return QStringLiteral(R"(<EMAPDATA><GlobalID id="10001"/><IMGINFO>
<IMG id="10001" name="Ground floor" image="floor.png" desc="" parentid="0"/></IMGINFO><MAPINFO>
<SCENE id="10001"><IDEV id="%1" channel="0" channelType="1" posx="200" posy="200"/>
<IDEV id="%1" channel="1" channelType="1" posx="420" posy="200"/>
<IDEV id="%2" channel="0" channelType="1" posx="200" posy="380"/></SCENE></MAPINFO></EMAPDATA>)")
        .arg(dev)
        .arg(offline)
        .toUtf8();
}

// A left click on a hot spot's label, as the operator clicks a camera.
void ClickCamera(CMapView* view, int dev, int channel)
{
    const CMapLabelItem* camera = view->currentScene()->item(*DeviceSpotKey(dev, 1, channel));
    QVERIFY(camera);
    const QPoint at = view->mapFromScene(camera->pos()) + QPoint(20, -8);
    // The pointer goes there first: the pop-up opens under it.
    const QPoint global = view->viewport()->mapToGlobal(at);
    QCursor::setPos(global);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), global, kScreenWaitMs);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The screen's pixels over a rectangle in global coordinates.
QImage ScreenAt(const QRect& r)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows the live picture over most of the rectangle.
bool ShowsLive(const QRect& r)
{
    const QImage shot = ScreenAt(r);
    return PixelsNear(shot, shot.rect(), kLive.rgb(), 20) > r.width() * r.height() / 2;
}

// The pop-up shows a picture of the renderer, on the screen.
void ShowPicture(CViewDialog* popup)
{
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QImage frame(352, 288, QImage::Format_RGB888);
    frame.fill(kLive);
    // As the renderer hands a picture over: the latest frame, then one repaint.
    if (popup->Present(frame)) {
        popup->ClearPending();
        popup->update();
    }
    QVERIFY2(QTest::qWaitFor([&] { return ShowsLive(popup->frameGeometry()); }, kScreenWaitMs),
             "the pop-up's picture never reached the screen");
}

} // namespace

class TstEmapPopup : public QObject {
    Q_OBJECT

    std::unique_ptr<EmapFixture> m_fixture;
    int m_dev = 0;
    int m_offline = 0;

    void Install(const SkinRow& skin)
    {
        m_fixture = std::make_unique<EmapFixture>(skin.style);
        QVERIFY(DressApplication());
        m_dev = EmapFixture::AddDevice("Gate", "10.0.0.7", true);
        m_offline = EmapFixture::AddDevice("Yard", "10.0.0.8", false);
        m_fixture->DrawPicture(QStringLiteral("floor.png"), 640, 480, kFloor);
        m_fixture->WriteMapInfo(Map(m_dev, m_offline));
    }
    QString Shot(const char* name, const SkinRow& skin) const
    {
        return ShotPath(QStringLiteral("emappopup-%1-%2").arg(QLatin1String(name), QLatin1String(skin.name)));
    }
    int LastPosted() const { return m_fixture->posted.empty() ? 0 : m_fixture->posted.back().id; }

private slots:
    void cleanup()
    {
        for (int n = 0; n < CAppContext::kEmapWindows; ++n)
            CAppContext::GetInstance()->GetEmapWndState(n)->Reset();
        m_fixture.reset();
        qApp->setStyleSheet(QString());
    }

    // The viewer's close button: the pop-up leaves the screen and its stream is closed.
    void goesWithItsViewer_data() { AddSkinRows(); }
    void goesWithItsViewer()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        Install(skin);
        CEMapDlg viewer(nullptr, false);
        viewer.move(40, 40);
        QVERIFY(!ShowAndGrab(&viewer, skin).isNull());
        viewer.onTreeItemClicked(viewer.tree()->topLevelItem(0));
        CMapView* view = viewer.view();
        ClickCamera(view, m_dev, 0);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QCOMPARE(LastPosted(), int(MSG_RP_OPEN_VIEW));
        ShowPicture(popup);
        GrabScreen(&viewer).save(Shot("viewer", skin));
        const QRect where = popup->frameGeometry();

        QTest::mouseClick(viewer.findChild<QToolButton*>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.isVisible(), kScreenWaitMs);
        QVERIFY(!popup->isVisible());
        QCOMPARE(LastPosted(), int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(CAppContext::GetInstance()->GetEmapWndState(1)->nState, 0);
        QVERIFY2(QTest::qWaitFor([&] { return !ShowsLive(where); }, kScreenWaitMs),
                 "the pop-up's picture stays on the screen after its viewer closed");
    }

    // Leaving the E-Map page's tab: the pop-up leaves the screen and its stream is closed.
    void goesWhenItsPageIsLeft_data() { AddSkinRows(); }
    void goesWhenItsPageIsLeft()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        Install(skin);
        QTabWidget tabs;
        auto* page = new CEMapEditPage;
        tabs.addTab(page, QStringLiteral("E-Map"));
        tabs.addTab(new QLabel(QStringLiteral("another page")), QStringLiteral("Log"));
        tabs.resize(1024, 700);
        tabs.move(20, 20);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(page->switchMapScene(page->document()->FindPicture(10001)));
        CMapView* view = page->view();
        ClickCamera(view, m_dev, 1);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QCOMPARE(LastPosted(), int(MSG_RP_OPEN_VIEW));
        ShowPicture(popup);
        const QRect where = popup->frameGeometry();

        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
        QCOMPARE(tabs.currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kScreenWaitMs);
        QCOMPARE(LastPosted(), int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(CAppContext::GetInstance()->GetEmapWndState(0)->nState, 0);
        QVERIFY2(QTest::qWaitFor([&] { return !ShowsLive(where); }, kScreenWaitMs),
                 "the pop-up's picture stays on the screen over another page");
        GrabScreen(&tabs).save(Shot("pageleft", skin));
    }

    // Nothing can play: the pop-up says why in a pane's red text, and no stream is asked for.
    void saysWhyNothingPlays_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QString>("why");
        for (int s = 0; s < int(std::size(kSkins)); ++s) {
            QTest::addRow("no right, %s", kSkins[s].name) << s << QStringLiteral("noright");
            QTest::addRow("offline, %s", kSkins[s].name) << s << QStringLiteral("offline");
            QTest::addRow("open failed, %s", kSkins[s].name) << s << QStringLiteral("failed");
        }
    }
    void saysWhyNothingPlays()
    {
        QFETCH(int, skinIndex);
        QFETCH(QString, why);
        const SkinRow& skin = kSkins[skinIndex];
        Install(skin);
        const bool noRight = why == QLatin1String("noright");
        // A guard who may watch the offline device only.
        if (noRight)
            m_fixture->LogInAs(QStringLiteral("guard"),
                               {{ChannelRights::Key(m_offline, 0), QStringLiteral("1")}});
        CEMapDlg viewer(nullptr, false);
        viewer.move(40, 40);
        QVERIFY(!ShowAndGrab(&viewer, skin).isNull());
        viewer.onTreeItemClicked(viewer.tree()->topLevelItem(0));
        CMapView* view = viewer.view();
        const bool failed = why == QLatin1String("failed");
        if (noRight || failed)
            ClickCamera(view, m_dev, 0);
        else
            ClickCamera(view, m_offline, 0);
        CViewDialog* popup = view->popup();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        if (failed) {
            // The live module cannot open the stream: its answer reaches the pop-up, as a live pane's.
            QCOMPARE(LastPosted(), int(MSG_RP_OPEN_VIEW));
            Inner_Msg_t answer = ZeroMsg();
            answer.id = MSG_GUI_OPEN_RESULT;
            answer.kind = MSG_KIND_NOTIFY;
            answer.param[0] = 0;
            answer.param[1] = -12;
            answer.param[3] = view->emapWndIndex();
            answer.param[6] = m_dev;
            answer.param[7] = WND_KIND_EMAP;
            CRealPlayHandle::GetInstance()->OnLogicMsgNotify(answer);
            QTRY_COMPARE_WITH_TIMEOUT(popup->message(), Translate("toolFuction.Connect Camera Failed!"),
                                      kScreenWaitMs);
        } else {
            QCOMPARE(popup->message(), noRight
                                           ? Translate("LiveView.You have no right to preview this channel.")
                                           : Translate("toolFuction.The device is not online!"));
            QVERIFY(m_fixture->posted.empty());
        }
        QImage shot;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shot = ScreenAt(popup->frameGeometry());
                         return RedPixels(shot, shot.rect()) > 150;
                     },
                     kScreenWaitMs),
                 "the pop-up's text never showed on the screen");
        GrabScreen(&viewer).save(Shot(noRight ? "noright" : failed ? "failed" : "offline", skin));
        // The text stays inside the pop-up: none of its red touches the edges.
        QCOMPARE(RedPixels(shot, shot.rect()), RedPixels(shot, shot.rect().adjusted(2, 2, -2, -2)));
    }
};

QTEST_MAIN(TstEmapPopup)
#include "tst_emap_popup.moc"
