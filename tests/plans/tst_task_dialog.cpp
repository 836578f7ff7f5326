// The task edit dialog offscreen over a scratch installation with two devices: the name and time
// checks, channels dropped on panes (only panes of the task's split), the table's row buttons, the
// split and pane swaps, and what reaches the task record and when.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CPaneron.h"
#include "CPortTable.h"
#include "CTaskEditDialog.h"
#include "TourPagesFixture.h"
#include "TourTaskRules.h"
#include "XMLTourRecords.h"

namespace {

struct Row {
    int dev, channel, stay, stream;
    bool operator==(const Row& o) const
    {
        return dev == o.dev && channel == o.channel && stay == o.stay && stream == o.stream;
    }
};

std::vector<Row> Channels(const XMLTask& task, int window)
{
    std::vector<Row> out;
    if (const XMLWindow* w = task.GetWindow(window))
        w->Channels().ForEach([&](const XMLChannel& c) {
            out.push_back({c.nDevID, c.nChannelNo, c.nTimeSpan, c.nSubStream});
        });
    return out;
}

void Drop(CTaskEditDialog& dialog, int dev, int channel, int pane, int kind = 2)
{
    auto item = TourPagesFixture::ChannelItem(dev, channel, kind);
    emit dialog.Paneron()->sig_DragEvent(item.get(), pane);
}

void ClickRowButton(CTaskEditDialog& dialog, int row, const char* name)
{
    dialog.Table()->cellWidget(row, CTaskEditDialog::kColOperation)->findChild<QPushButton*>(name)->click();
}

} // namespace

namespace QTest {
template <> char* toString(const Row& r)
{
    return qstrdup(QByteArray("{" + QByteArray::number(r.dev) + "," + QByteArray::number(r.channel) + "," +
                              QByteArray::number(r.stay) + "," + QByteArray::number(r.stream) + "}"));
}
} // namespace QTest

class TestTaskDialog : public QObject {
    Q_OBJECT

private slots:
    // OK's checks: the message, and whether the dialog accepted and the name was written.
    void okChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << QStringLiteral("Gate") << "30" << QString();
        QTest::newRow("no name") << QString() << "30"
                                 << "Please input a task name!";
        QTest::newRow("no time") << QStringLiteral("Gate") << QString() << "Please input a task time!";
        QTest::newRow("50 characters") << QString(50, QLatin1Char('n')) << "30" << QString();
        QTest::newRow("51 characters") << QString(51, QLatin1Char('n')) << "30"
                                       << "Task Name too long!";
        // 22 characters, 66 bytes: more than the record holds.
        QTest::newRow("66 bytes") << QString(22, QChar(0x4E2D)) << "30"
                                  << "Task Name too long!";
        QTest::newRow("63 bytes") << QString(21, QChar(0x4E2D)) << "30" << QString();
        QTest::newRow("a day") << QStringLiteral("Gate") << "86400" << QString();
        QTest::newRow("more than a day") << QStringLiteral("Gate") << "86401"
                                         << "The task time can be 86400 seconds at most!";
    }
    void okChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, time);
        QFETCH(QString, message);
        TourPagesFixture fx;
        XMLTask task(-1, "old", 4, 10);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        dialog.TaskName()->setText(name);
        dialog.TaskTime()->setText(time);
        BoxAnswerer boxes;
        dialog.setResult(0);
        dialog.slot_btnOkclick();
        QCOMPARE(boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(dialog.result(), message.isEmpty() ? 1 : 0);
        QCOMPARE(TourTaskRules::NameText(task.strName), message.isEmpty() ? name : QStringLiteral("old"));
        QCOMPARE(task.nTime, message.isEmpty() ? time.toInt() : 10);
    }

    // A task time below a window's total stay asks; equal does not. Cancel keeps the dialog open.
    void taskTimeBelowStays()
    {
        TourPagesFixture fx;
        XMLTask task(-1, "t", 4, 10);
        task.GetWindow(1)->AddChannel(fx.gate, 0, 2, 20, 0);
        task.GetWindow(1)->AddChannel(fx.gate, 1, 2, 25, 0);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        dialog.TaskTime()->setText(QStringLiteral("45"));
        {
            BoxAnswerer boxes;
            dialog.setResult(0);
            dialog.slot_btnOkclick();
            QVERIFY(boxes.texts.isEmpty());
            QCOMPARE(dialog.result(), 1);
        }
        dialog.TaskTime()->setText(QStringLiteral("44"));
        BoxAnswerer boxes({false, true});
        dialog.setResult(0);
        dialog.slot_btnOkclick();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.cancelShown.value(0));
        QCOMPARE(dialog.result(), 0);
        dialog.slot_btnOkclick();
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(task.nTime, 44);
    }

    // A task time beyond a day is refused with the limit and stored nowhere, however many digits it
    // has; a number too large to read is no time.
    void taskTimeBounded()
    {
        TourPagesFixture fx;
        XMLTask task(-1, "t", 1, 10);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        dialog.TaskTime()->setText(QStringLiteral("99999999999999999999999"));
        BoxAnswerer boxes;
        dialog.setResult(0);
        dialog.slot_btnOkclick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("The task time can be 86400 seconds at most!")});
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(task.nTime, 10);
        QCOMPARE(TourTaskRules::Seconds(QStringLiteral("99999999999999999999999")), 0);
    }

    // Drops: each adds a row to the target pane (made active first, saving the pane left); only video
    // channels of known devices on panes of the split count. Rows reach the window at the next save.
    void dropChannels()
    {
        TourPagesFixture fx;
        XMLTask task(-1, "t", 4, 100);
        task.GetWindow(1)->AddChannel(fx.yard, 3, 1, 30, 0);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        QCOMPARE(dialog.Paneron()->activeWndNo(), 0);
        dialog.StayTime()->setText(QStringLiteral("15"));
        dialog.StreamType()->setCurrentIndex(0);
        Drop(dialog, fx.gate, 0, 0);
        Drop(dialog, fx.gate, 0, 0);
        QCOMPARE(dialog.Table()->rowCount(), 2);
        Drop(dialog, fx.gate, 1, 0, 3); // an alarm input
        Drop(dialog, 999, 1, 0);        // an unknown device
        Drop(dialog, fx.gate, 1, 4);    // beyond the split of 4
        Drop(dialog, fx.gate, 1, 70);
        QCOMPARE(dialog.Table()->rowCount(), 2);
        QCOMPARE(dialog.Paneron()->activeWndNo(), 0);
        QVERIFY(Channels(task, 4).empty());

        dialog.StayTime()->clear();
        dialog.StreamType()->setCurrentIndex(1);
        Drop(dialog, fx.gate, 2, 1); // pane 1: pane 0 is saved, pane 1's channel shown, the new row added
        QCOMPARE(Channels(task, 0), (std::vector<Row>{{fx.gate, 0, 15, 1}, {fx.gate, 0, 15, 1}}));
        QCOMPARE(dialog.Paneron()->activeWndNo(), 1);
        QCOMPARE(dialog.Table()->rowCount(), 2);
        QCOMPARE(dialog.Table()->item(0, CTaskEditDialog::kColDevice)->text(), QStringLiteral("Yard"));
        QCOMPARE(dialog.Table()->item(0, CTaskEditDialog::kColChannel)->text(), QStringLiteral("Channel 4"));
        dialog.TaskTime()->setText(QStringLiteral("100"));
        dialog.slot_btnOkclick();
        QCOMPARE(Channels(task, 1), (std::vector<Row>{{fx.yard, 3, 30, 1}, {fx.gate, 2, 0, 2}}));
    }

    // The row buttons change only the table; the order reaches the window at the next save.
    void rowButtons()
    {
        TourPagesFixture fx;
        XMLTask task(-1, "t", 1, 100);
        for (int c = 0; c < 3; ++c)
            task.GetWindow(0)->AddChannel(fx.gate, c, 2, 10 + c, 0);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        ClickRowButton(dialog, 2, "btnMoveup");   // 0 2 1
        ClickRowButton(dialog, 0, "btnMovedown"); // 2 0 1
        ClickRowButton(dialog, 0, "btnMoveup");   // nothing at the top
        ClickRowButton(dialog, 2, "btnMovedown"); // nothing at the bottom
        QCOMPARE(dialog.Table()->currentRow(), 2);
        QCOMPARE(Channels(task, 0).size(), size_t(3));
        QCOMPARE(Channels(task, 0)[0].channel, 0);
        ClickRowButton(dialog, 2, "btnDelete"); // 2 0
        dialog.slot_saveTable(0);
        QCOMPARE(Channels(task, 0), (std::vector<Row>{{fx.gate, 2, 12, 2}, {fx.gate, 0, 10, 2}}));
        // The moved rows' buttons still act on their own rows.
        ClickRowButton(dialog, 1, "btnMoveup");
        dialog.slot_saveTable(0);
        QCOMPARE(Channels(task, 0), (std::vector<Row>{{fx.gate, 0, 10, 2}, {fx.gate, 2, 12, 2}}));
    }

    // A smaller split deletes the windows beyond it and brings the active pane inside; a pane dragged
    // onto another swaps the two windows.
    void splitAndSwap()
    {
        TourPagesFixture fx;
        XMLTask task(-1, "t", 9, 100);
        task.GetWindow(7)->AddChannel(fx.gate, 7, 2, 10, 0);
        task.GetWindow(0)->AddChannel(fx.gate, 0, 2, 10, 0);
        CTaskEditDialog dialog;
        dialog.SetTask(&task);
        dialog.Paneron()->SetActiveWnd(7);
        QCOMPARE(dialog.Table()->rowCount(), 1);
        emit dialog.Paneron()->sig_ChangeWnd(7, 2);
        QCOMPARE(dialog.Paneron()->activeWndNo(), 2);
        QCOMPARE(Channels(task, 2), (std::vector<Row>{{fx.gate, 7, 10, 2}}));
        QVERIFY(Channels(task, 7).empty());
        QCOMPARE(dialog.Table()->rowCount(), 1);
        emit dialog.Paneron()->sig_ChangeWnd(2, 12); // beyond the split: nothing
        QCOMPARE(Channels(task, 2).size(), size_t(1));

        dialog.Paneron()->SetActiveWnd(8);
        dialog.Paneron()->slot_changePageNo(4);
        emit dialog.Paneron()->sig_wndNumberChanged(4);
        QCOMPARE(task.nWindows, 4);
        QVERIFY(!task.GetWindow(8));
        QVERIFY(dialog.Paneron()->activeWndNo() < 4);
        emit dialog.Paneron()->sig_wndNumberChanged(65);
        QCOMPARE(task.nWindows, 4);
    }

    // Setting another task shows its window 0 and writes nothing of the old rows into it.
    void setTaskDiscardsShownRows()
    {
        TourPagesFixture fx;
        XMLTask first(-1, "a", 9, 100);
        XMLTask second(-1, "b", 4, 100);
        second.GetWindow(0)->AddChannel(fx.yard, 1, 1, 30, 0);
        second.GetWindow(0)->AddChannel(fx.yard, 2, 7, 30, 0); // a stream neither main nor sub
        CTaskEditDialog dialog;
        dialog.SetTask(&first);
        dialog.Paneron()->SetActiveWnd(6);
        Drop(dialog, fx.gate, 0, 6);
        dialog.SetTask(&second);
        QCOMPARE(dialog.Paneron()->activeWndNo(), 0);
        QCOMPARE(Channels(second, 0), (std::vector<Row>{{fx.yard, 1, 30, 1}, {fx.yard, 2, 30, 7}}));
        QCOMPARE(dialog.Table()->rowCount(), 2);
        QCOMPARE(dialog.Table()->item(1, CTaskEditDialog::kColStream)->text(), QStringLiteral("Sub Stream"));
        QCOMPARE(dialog.TaskName()->text(), QStringLiteral("b"));
        QVERIFY(Channels(first, 6).empty());
    }
};

QTEST_MAIN(TestTaskDialog)
#include "tst_task_dialog.moc"
