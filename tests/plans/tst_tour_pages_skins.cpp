// The tour-plan page and the task edit dialog as a person sees them, in both skins on a real X server:
// the plan list, the task tiles with their split pictures, the add tile and the dialog with its panes,
// tool bar inputs and channel rows. Screenshots beside the binary (tour_page_<skin>.png,
// task_dialog_<skin>.png).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CIconButton.h"
#include "CLoginDeviceTree.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CTaskEditDialog.h"
#include "CTaskItem.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "SkinShots.h"
#include "TourPagesFixture.h"

class TestTourPagesSkins : public QObject {
    Q_OBJECT

private slots:
    void page_data() { AddSkinRows(); }
    void page()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        TourPagesFixture fx(skin.style);
        DressApplication();
        XMLPlan* plan = fx.Store().AddPlan("Night round");
        fx.Store().AddPlan("Gate only");
        const int windows[] = {1, 4, 9, 16};
        for (int i = 0; i < 4; ++i)
            plan->AddTask(
                new XMLTask(-1, QByteArray("Task " + QByteArray::number(i + 1)).constData(), windows[i], 60));
        CTourTaskWidget page;
        page.resize(1100, 600);
        page.PlanList()->setCurrentRow(0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = GrabArea(&page);
                return !shot.isNull() && shot.size() == page.size();
            },
            5000));
        shot.save(ShotPath(QStringLiteral("tour_page_") + QLatin1String(skin.name)));

        // Every tile shows its split picture (several colours) and its name; the add tile is drawn.
        CTasksWidget* tasks = page.Tasks();
        QCOMPARE(tasks->Widgets().size(), 5);
        for (int i = 1; i < 5; ++i) {
            auto* tile = qobject_cast<CTaskItem*>(tasks->Widgets()[i]);
            const QRect picture = RectIn(tile->PictureButton(), &page);
            QVERIFY2(DistinctColours(shot, picture, 2) >= 2, qPrintable(QString::number(i)));
            QVERIFY(tile->NameLabel()->isVisible());
            QCOMPARE(LayoutFault(tile, QList<QWidget*>{tile->PictureButton(), tile->NameLabel(),
                                                       tile->EditButton(), tile->DeleteButton()}),
                     QString());
        }
        QVERIFY(DistinctColours(shot, RectIn(tasks->Widgets()[0], &page), 2) >= 2);
        QCOMPARE(LayoutFault(&page, QList<QWidget*>{page.AddButton(), page.DeleteButton(), page.CheckAll(),
                                                    page.PlanList(), page.Title()}),
                 QString());
        qApp->setStyleSheet(QString());
    }

    void dialog_data() { AddSkinRows(); }
    void dialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        TourPagesFixture fx(skin.style);
        DressApplication();
        XMLTask task(-1, "Entrance", 4, 60);
        task.GetWindow(0)->AddChannel(fx.gate, 0, 1, 10, 0);
        task.GetWindow(0)->AddChannel(fx.yard, 1, 2, 20, 0);
        task.GetWindow(2)->AddChannel(fx.yard, 2, 2, 20, 0);
        CTaskEditDialog dialog;
        dialog.resize(960, 720);
        dialog.SetTask(&task);
        const QImage shot = ShowAndGrab(&dialog, skin);
        QVERIFY(!shot.isNull());
        shot.save(ShotPath(QStringLiteral("task_dialog_") + QLatin1String(skin.name)));
        QCOMPARE(dialog.Table()->rowCount(), 2);
        QCOMPARE(LayoutFault(&dialog, QList<QWidget*>{dialog.Tree(), dialog.TaskName(), dialog.TaskTime(),
                                                      dialog.Paneron(), dialog.Table()}),
                 QString());
        // The tool bar's inputs sit whole inside the bar, side by side.
        QWidget* bar = dialog.Paneron()->ToolBar();
        QCOMPARE(LayoutFault(bar, QList<QWidget*>{dialog.StayTime(), dialog.StreamType()}), QString());
        QVERIFY(dialog.StayTime()->isVisible());
        // Each row's buttons are drawn (not blank).
        QWidget* cell = dialog.Table()->cellWidget(0, CTaskEditDialog::kColOperation);
        for (const char* name : {"btnMoveup", "btnMovedown", "btnDelete"}) {
            auto* button = cell->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(DistinctColours(
                         shot,
                         RectIn(button, &dialog)
                             .translated(dialog.geometry().topLeft() - dialog.frameGeometry().topLeft()),
                         1) >= 2,
                     name);
        }
        dialog.hide();
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestTourPagesSkins)
#include "tst_tour_pages_skins.moc"
