// The record-plan page on a real X server (Xvfb) in both skins: two channels listed, a weekly plan
// drawn with the mouse (a regular, a motion and an alarm period, each in its own row and colour),
// both saved through the page's Save buttons, then a new page built from the saved files shows the
// same; each stopped state (no space, no channel, an empty weekly plan, no folder) beside the Run
// button, whole. Screenshots beside the test binary (recordplan_<skin>_channels.png,
// recordplan_<skin>_<state>.png, recordplan_<skin>_plan.png, timesect_<skin>.png) for a look by eye.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CChannelItem.h"
#include "CChannelWidget.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CRecordPlanWidget.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"
#include "ModalDriver.h"
#include "RecordPlanData.h"
#include "RecordTableStrokes.h"
#include "SkinFixture.h"
#include "SkinShots.h"

using namespace RecordPlan;

namespace {

constexpr int H = 3600;

QColor Fill(const QString& skin, const char* picture)
{
    return QImage(skin + QLatin1String(picture)).pixelColor(8, 12);
}

} // namespace

class TstRecordPlanSkins : public QObject {
    Q_OBJECT
private slots:
    void page_data() { AddSkinRows(); }
    void page()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        QVERIFY(LoadRecordPlanData(fixture.Tree()));
        const QString skinPath = fixture.Context()->strSkinPath;
        const QColor green = Fill(skinPath, "/RecordPlan/color_green.png");
        const QColor yellow = Fill(skinPath, "/RecordPlan/color_yellow.png");
        const QColor red = Fill(skinPath, "/RecordPlan/color_red.png");

        // The plan as the screen shows it: per day and row, whether the colour of the row lies at
        // the time, and something else at 16:00.
        const auto planShown = [&](CRecordPlanWidget* page, const QImage& shot) {
            CRecordTimeWidget* week = page->TimeWidget();
            const auto at = [&](int day, int seconds, int row) {
                CRecordTable* t = week->DayTable(day);
                return shot.pixelColor(RectIn(t, page).topLeft() + QPoint(XOf(t, seconds) + 3, RowY(t, row)));
            };
            return Distance(at(0, 9 * H, 0), green) < 40 && Distance(at(1, 11 * H, 1), yellow) < 40 &&
                   Distance(at(2, 20 * H, 2), red) < 40 && Distance(at(0, 16 * H, 0), green) > 60 &&
                   Distance(at(1, 11 * H, 0), green) > 60 && Distance(at(2, 20 * H, 1), yellow) > 60;
        };

        {
            CRecordPlanWidget page;
            page.resize(1100, 720);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));

            // Two channels, as the login tree's double clicks bring them.
            CLoginDeviceTree* tree = page.findChild<CLoginDeviceTree*>("treeWidget");
            emit tree->sig_ChannelDouble(10, 0);
            emit tree->sig_ChannelDouble(11, 0);
            QCOMPARE(page.ChannelWidget()->Tiles().size(), 2);
            QImage shot;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    shot = GrabArea(&page);
                    const CChannelItem* tile = page.ChannelWidget()->Tiles().first();
                    return tile->isVisible() && DistinctColours(shot, RectIn(tile, &page), 3) > 3;
                },
                5000));
            shot.save(ShotPath(QStringLiteral("recordplan_%1_channels").arg(skin.name)));
            QCOMPARE(LayoutFault(&page, page.ChannelWidget()->Tiles()), QString());

            // Each reason recording stopped (no space, no channel, an empty weekly plan, no folder):
            // said whole beside the Run button.
            RunStateInfo run = CAppContext::GetInstance()->GetRunState();
            auto* state = page.findChild<QLabel*>("labRun");
            auto* runButton = page.findChild<QPushButton*>("btnRun");
            const struct {
                int state;
                const char* key;
                const char* shot;
            } stops[] = {{4, "RecordPlan.Stopped: disk full", "nospace"},
                         {5, "RecordPlan.Stopped: no channel to record", "nochannel"},
                         {6, "RecordPlan.Stopped: the weekly plan is empty", "noweek"},
                         {7, "RecordPlan.Stopped: no writable recording folder", "nofolder"}};
            for (const auto& stop : stops) {
                run.nBackupState = stop.state;
                CAppContext::GetInstance()->SetRunState(run);
                const QImage before = shot.copy(RectIn(state, &page));
                page.slot_ChangeBackUpBtn();
                QCOMPARE(state->text(), Translate(stop.key));
                QVERIFY(!runButton->isChecked());
                QVERIFY(QTest::qWaitFor( // painted: the label's pixels changed
                    [&] {
                        shot = GrabArea(&page);
                        return shot.copy(RectIn(state, &page)) != before &&
                               DistinctColours(shot, RectIn(state, &page), 2) > 2;
                    },
                    5000));
                shot.save(
                    ShotPath(QStringLiteral("recordplan_%1_%2").arg(skin.name, QLatin1String(stop.shot))));
                QCOMPARE(LayoutFault(&page, QList<QWidget*>{state, runButton}), QString());
                QVERIFY2(state->fontMetrics()
                                     .boundingRect(state->contentsRect(), Qt::TextWordWrap, state->text())
                                     .height() <= state->contentsRect().height() &&
                             state->fontMetrics().horizontalAdvance(state->text().split(' ').first()) <=
                                 state->contentsRect().width(),
                         qPrintable(QStringLiteral("the state text is cut: ") + state->text()));
            }
            run.nBackupState = 0;
            CAppContext::GetInstance()->SetRunState(run);
            page.slot_ChangeBackUpBtn();
            {
                BoxAnswerer boxes({false}); // no restart
                QTest::mouseClick(page.findChild<QWidget*>("page")->findChild<QPushButton*>(
                                      "btnSave", Qt::FindDirectChildrenOnly),
                                  Qt::LeftButton);
                QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
            }

            // The plan view, chosen with the mouse; periods drawn with the mouse, one type each.
            auto* planButton = page.findChild<CIconButton*>("btnRecordPlan");
            QTest::mouseClick(planButton, Qt::LeftButton);
            QVERIFY(planButton->isChecked());
            CRecordTimeWidget* week = page.TimeWidget();
            QTRY_VERIFY_WITH_TIMEOUT(week->isVisible(), 5000);
            Drag(week->DayTable(0), 8 * H, 12 * H, 0);
            QTest::mouseClick(week->findChild<QCheckBox*>("ckbMD"), Qt::LeftButton);
            Drag(week->DayTable(1), 10 * H, 14 * H, 1);
            QTest::mouseClick(week->findChild<QCheckBox*>("ckbAlarm"), Qt::LeftButton);
            Drag(week->DayTable(2), 19 * H, 24 * H + 1800, 2); // past the right end: to 24:00:00
            QCOMPARE(week->DayTable(2)->Periods()[0].End(), 24 * H);

            QVERIFY(QTest::qWaitFor(
                [&] {
                    shot = GrabArea(&page);
                    return planShown(&page, shot);
                },
                5000));
            shot.save(ShotPath(QStringLiteral("recordplan_%1_plan").arg(skin.name)));
            QList<QWidget*> controls;
            for (int d = 0; d < DayPeriods::kDays; ++d)
                controls << week->DayTable(d);
            for (const char* name : {"ckbRegular", "ckbMD", "ckbAlarm", "labSun", "labSatur", "btnSetSun"})
                controls << week->findChild<QWidget*>(name);
            QCOMPARE(LayoutFault(&page, controls), QString());

            BoxAnswerer boxes({false});
            QTest::mouseClick(week->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        }

        // Read back from the saved files by a new page.
        CDataManager::DestroyInstance();
        QVERIFY(LoadRecordPlanData(fixture.Tree()));
        CRecordPlanWidget again;
        again.resize(1100, 720);
        QStringList labels;
        for (const CChannelItem* tile : again.ChannelWidget()->Tiles())
            labels << tile->text();
        QCOMPARE(labels, QStringList({"Gate:1", "Lobby:1"}));
        QTest::mouseClick(again.findChild<CIconButton*>("btnRecordPlan"), Qt::LeftButton);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(QTest::qWaitFor([&] { return planShown(&again, GrabArea(&again)); }, 5000));
    }

    // The period dialog of a day, as the set button opens it: every section, its type boxes and the
    // day boxes whole and apart.
    // In Chinese, whose stopped reasons wrap, the page keeps its place whatever the state beside the
    // Run button says: the channel tree, the tiles and the week grid do not move between Running and
    // each stopped reason, and the Run button and the page buttons below it stay where they were.
    void stateTextKeepsTheLayout_data() { AddSkinRows(); }
    void stateTextKeepsTheLayout()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style);
        const QString config = fixture.Tree().Path(QStringLiteral("Organization/Config.ini"));
        fixture.Tree().Write(QStringLiteral("Organization/Config.ini"), QByteArray("[style]\nstyle=") +
                                                                            QByteArray::number(skin.style) +
                                                                            "\n[System]\nLanguage=Chinese\n");
        CInitLanguage::GetInstance()->Init(fixture.Tree().Bin());
        CInitLanguage::GetInstance()->SelectLanguage(config);
        QCOMPARE(Translate("RecordPlan.Running"), QStringLiteral("运行中"));
        QVERIFY(DressApplication());
        QVERIFY(LoadRecordPlanData(fixture.Tree()));
        CRecordPlanWidget page;
        page.resize(1100, 720);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* state = page.findChild<QLabel*>("labRun");
        auto* runButton = page.findChild<QPushButton*>("btnRun");
        QWidget* const watched[] = {page.findChild<QWidget*>("treeWidget"),
                                    page.findChild<QWidget*>("channelScroll"),
                                    page.findChild<QWidget*>("stackedWidget"),
                                    page.findChild<QWidget*>("btnChannelManagement"), runButton};
        const auto places = [&] {
            QList<QRect> out;
            for (QWidget* w : watched)
                out << RectIn(w, &page);
            return out;
        };
        RunStateInfo run = CAppContext::GetInstance()->GetRunState();
        const auto show = [&](int value) {
            run.nBackupState = value;
            CAppContext::GetInstance()->SetRunState(run);
            page.slot_ChangeBackUpBtn();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        show(2); // running
        const QList<QRect> running = places();
        for (const int value : {4, 5, 6, 7, 0, 2}) {
            show(value);
            QCOMPARE(places(), running);
            if (value == 6)
                GrabArea(&page).save(ShotPath(QStringLiteral("recordplan_%1_chinese_noweek").arg(skin.name)));
            // Said whole: the wrapped text fits the label.
            QVERIFY2(state->fontMetrics()
                             .boundingRect(state->contentsRect(), Qt::TextWordWrap, state->text())
                             .height() <= state->contentsRect().height(),
                     qPrintable(QStringLiteral("the state text is cut: ") + state->text()));
        }
    }

    void periodDialog_data() { AddSkinRows(); }
    void periodDialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        QVERIFY(LoadRecordPlanData(fixture.Tree()));
        CRecordTimeWidget week;
        RecordDay day{};
        day[0] = FromSpan({8 * H, 24 * H, kRegularMask | kAlarmMask});
        week.DayTable(3)->SetPeriods(day);
        bool looked = false;
        WhenWindow([] { return qobject_cast<CTimeSect*>(QApplication::activeModalWidget()); },
                   [&](QWidget* dialog) {
                       const QImage shot = ShowAndGrab(dialog, skin);
                       if (!shot.isNull())
                           shot.save(ShotPath(QStringLiteral("timesect_%1").arg(skin.name)));
                       QList<QWidget*> controls;
                       for (const char* name :
                            {"m_lbStart", "m_lbStop", "labRegular", "labMD", "labAlarm", "m_edbeg1",
                             "m_edend6", "ckb11", "ckb63", "m_copyall_checkbox", "m_ckSun", "m_cksat",
                             "btnOk", "btnCancel"})
                           controls << dialog->findChild<QWidget*>(name);
                       looked = !shot.isNull() && LayoutFault(dialog, controls).isEmpty() &&
                                dialog->findChild<QCheckBox*>("ckb13")->isChecked();
                       dialog->findChild<QPushButton*>("btnCancel")->click();
                   });
        QTest::mouseClick(week.findChild<QPushButton*>("btnSetWed"), Qt::LeftButton);
        QVERIFY(looked);
    }
};

QTEST_MAIN(TstRecordPlanSkins)
#include "tst_recordplan_skins.moc"
