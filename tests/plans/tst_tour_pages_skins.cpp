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
#include <QScrollArea>
#include <QStyleOptionViewItem>
#include <QWheelEvent>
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
        // Each plan's name stands beside its check box, selected or not: a strip of the row's ground
        // right of the box, before the name.
        QListWidget* list = page.PlanList();
        const QPoint viewport = list->viewport()->mapTo(&page, QPoint());
        for (int row = 0; row < list->count(); ++row) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = list->visualItemRect(list->item(row));
            option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
            option.checkState = list->item(row)->checkState();
            const QRect box = list->style()
                                  ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list)
                                  .translated(viewport);
            const QRect rowRect = option.rect.translated(viewport);
            const QRgb ground = shot.pixel(rowRect.right() - 4, rowRect.center().y());
            const QRect gap(box.right() + 1, rowRect.y() + 4, 3, rowRect.height() - 8);
            QVERIFY2(PixelsUnlike(shot, gap, ground, 40) == 0, qPrintable(list->item(row)->text()));
        }
        QCOMPARE(LayoutFault(&page, QList<QWidget*>{page.AddButton(), page.DeleteButton(), page.CheckAll(),
                                                    page.PlanList(), page.Title()}),
                 QString());
        qApp->setStyleSheet(QString());
    }

    // Fifteen tasks on a page of 1024 x 768: the rows that do not fit are reached by scrolling with the
    // wheel over the tiles, and the last tile then shows whole on the screen, picture and name.
    void manyTasksScroll_data() { AddSkinRows(); }
    void manyTasksScroll()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        TourPagesFixture fx(skin.style);
        DressApplication();
        XMLPlan* plan = fx.Store().AddPlan("Night round");
        for (int i = 0; i < 15; ++i)
            plan->AddTask(
                new XMLTask(-1, QByteArray("Task " + QByteArray::number(i + 1)).constData(), 4, 60));
        CTourTaskWidget page;
        page.resize(1024, 768);
        page.move(0, 0);
        page.PlanList()->setCurrentRow(0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CTasksWidget* tasks = page.Tasks();
        QCOMPARE(tasks->Widgets().size(), 16);
        auto* last = qobject_cast<CTaskItem*>(tasks->Widgets().back());
        const auto shownWhole = [&] { return page.rect().contains(RectIn(last, &page)); };
        QVERIFY2(!shownWhole(), "fifteen tasks are expected not to fit the page at once");

        // The wheel over the tiles, as the operator turns it, until the last row is in view.
        QWidget* over = page.TasksScroll()->viewport();
        for (int turn = 0; turn < 20 && !shownWhole(); ++turn) {
            const QPoint at = over->rect().center();
            QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &wheel);
            QApplication::processEvents();
        }
        QVERIFY2(shownWhole(), "the last task's tile cannot be scrolled into the page");
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = GrabArea(&page);
                return !shot.isNull() && DistinctColours(shot, RectIn(last->PictureButton(), &page), 2) >= 2;
            },
            5000));
        shot.save(ShotPath(QStringLiteral("tour_page_scrolled_") + QLatin1String(skin.name)));
        const QRect name = RectIn(last->NameLabel(), &page);
        QVERIFY(last->NameLabel()->isVisible());
        QVERIFY(page.rect().contains(name));
        QVERIFY(DistinctColours(shot, name, 1) >= 2);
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
