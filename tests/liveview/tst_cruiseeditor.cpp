// The cruise editor without the panel: the tables it shows (default rows, rows from the stored
// points), what it asks for when bound to a channel, which cruise-read answers refill it, the rows
// added and deleted, the dwell editor's range, and what OK posts.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QValidator>
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CInformation.h"
#include "CToollistdialog.h"
#include "ChannelRights.h"
#include "LiveService.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "PtzFakes.h"
#include "RuntimeRecords.h"

namespace {
constexpr int kPage = 2;
constexpr int kWindow = 4;
constexpr int kChannel = 1;

void StorePoint(int devId, int channel, int cruise, int preset, int dwell)
{
    PTZ_CRUISE_POINT point{};
    point.wCruiseNo = uint16_t(cruise);
    point.point.byPresetNo = uint8_t(preset);
    point.point.byDwell = uint8_t(dwell);
    CDataManager::GetInstance()->AddCruisePoint(PtzKey(devId, channel), point);
}

QStringList Rows(QTableWidget* table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + QLatin1Char('/') + table->item(r, 1)->text();
    return rows;
}

QPushButton* RowButton(QTableWidget* table, int row, const char* name)
{
    return table->cellWidget(row, 2)->findChild<QPushButton*>(QLatin1String(name));
}
} // namespace

class TstCruiseEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<FakeRequestEntry> frame;
    std::unique_ptr<CToollistdialog> editor;
    int dev = 0;

private slots:
    void init()
    {
        data = std::make_unique<LogicTestData>();
        dev = LogicTestData::AddDevice("127.0.0.1", 9000);
        frame = std::make_unique<FakeRequestEntry>(true);
        CAppContext::GetInstance()->nPtzSpeed[kPage] = 5;
        LiveWindow(kPage, kWindow, dev, kChannel);
        editor = std::make_unique<CToollistdialog>(kPage);
    }
    void cleanup()
    {
        editor.reset();
        frame.reset();
        LiveWindow(kPage, kWindow, 0, 0, false);
        data.reset();
    }

    // Eight cruises, each with one default row; the tour combo switches the table and reports it.
    void freshEditor()
    {
        auto* combo = editor->findChild<QComboBox*>(QStringLiteral("comTourID"));
        QCOMPARE(combo->count(), 8);
        for (int tour = 1; tour <= 8; ++tour)
            QCOMPARE(Rows(editor->GetTourTable(tour)), QStringList{QStringLiteral("1/10")});
        QCOMPARE(editor->GetTourTable(0), editor->GetTourTable(1));
        QCOMPARE(editor->GetTourTable(9), editor->GetTourTable(1));
        QSignalSpy changed(editor.get(), &CToollistdialog::sig_comTourIDChanged);
        editor->SetCurrentTour(5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 5);
        QVERIFY(editor->GetTourTable(6)->isVisibleTo(editor.get()));
        QVERIFY(!editor->GetTourTable(1)->isVisibleTo(editor.get()));
    }

    // A channel not read yet: 252 and 255 are asked for; the answer for the active window fills the
    // tables, while answers for another window, another camera or a failure change nothing.
    void channelNotReadYet()
    {
        QCOMPARE(editor->SetChannel(kWindow, dev, kChannel), 0);
        QCOMPARE(int(frame->Posted(MSG_PTZ_GET_PRESETS).size()), 1);
        const auto reads = frame->Posted(MSG_PTZ_GET_CRUISES);
        QCOMPARE(int(reads.size()), 1);
        QCOMPARE(reads[0].context, kWindow);
        QCOMPARE(int(reads[0].param[0]), kChannel);
        QCOMPARE(int(reads[0].param[6]), dev);

        StorePoint(dev, kChannel, 2, 7, 20);
        Inner_Msg_t request = reads[0];
        Inner_Msg_t response = request;
        response.result = -1;
        editor->OnPtzMsgAck(request, response);
        QCOMPARE(Rows(editor->GetTourTable(2)), QStringList{QStringLiteral("1/10")});
        response.result = 0;
        Inner_Msg_t otherWindow = request;
        otherWindow.context = kWindow + 1;
        editor->OnPtzMsgAck(otherWindow, response);
        Inner_Msg_t otherChannel = request;
        otherChannel.param[0] = kChannel + 1;
        editor->OnPtzMsgAck(otherChannel, response);
        QCOMPARE(Rows(editor->GetTourTable(2)), QStringList{QStringLiteral("1/10")});
        editor->OnPtzMsgAck(request, response);
        QCOMPARE(Rows(editor->GetTourTable(2)), QStringList{QStringLiteral("7/20")});
        QCOMPARE(Rows(editor->GetTourTable(1)), QStringList{QStringLiteral("1/10")});
    }

    // A channel read before: nothing is asked, the stored points show at once, in order.
    void channelReadBefore()
    {
        PTZ_PRESET_BLOCK presets{};
        CDataManager::GetInstance()->SetPtzPresets(PtzKey(dev, kChannel), presets);
        StorePoint(dev, kChannel, 3, 4, 15);
        StorePoint(dev, kChannel, 3, 6, 200);
        editor->SetChannel(kWindow, dev, kChannel);
        QVERIFY(frame->posted.empty());
        QCOMPARE(Rows(editor->GetTourTable(3)),
                 (QStringList{QStringLiteral("4/15"), QStringLiteral("6/200")}));
    }

    // Add appends a default row to the selected cruise; delete removes the clicked row, but never the
    // last one, which gets a notice that frees itself when closed.
    void addAndDelete()
    {
        editor->SetCurrentTour(1);
        QTableWidget* table = editor->GetTourTable(2);
        RowButton(table, 0, "btndelete")->click();
        QCOMPARE(table->rowCount(), 1);
        CInformation* notice = VisibleNotice();
        QVERIFY(notice);
        QPointer<CInformation> guard(notice);
        notice->close();
        QTRY_VERIFY(guard.isNull());

        RowButton(table, 0, "btnAdd")->click();
        RowButton(table, 0, "btnAdd")->click();
        QCOMPARE(table->rowCount(), 3);
        table->item(0, 0)->setText(QStringLiteral("11"));
        table->item(1, 0)->setText(QStringLiteral("12"));
        table->item(2, 0)->setText(QStringLiteral("13"));
        editor->show();
        QApplication::processEvents();
        RowButton(table, 1, "btndelete")->click();
        QCOMPARE(Rows(table), (QStringList{QStringLiteral("11/10"), QStringLiteral("13/10")}));
        QCOMPARE(editor->GetTourTable(1)->rowCount(), 1);
    }

    // The dwell editor takes 5 to 255 seconds (what the device keeps); below 5 is stored as 5.
    void dwellRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("5") << "5" << int(QValidator::Acceptable);
        QTest::newRow("255") << "255" << int(QValidator::Acceptable);
        QTest::newRow("256") << "256" << int(QValidator::Invalid);
        QTest::newRow("43200") << "43200" << int(QValidator::Invalid);
        QTest::newRow("3 may grow") << "3" << int(QValidator::Intermediate);
    }
    void dwellRange()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        QTableWidget* table = editor->GetTourTable(1);
        QAbstractItemDelegate* delegate = table->itemDelegateForColumn(1);
        QWidget host;
        std::unique_ptr<QWidget> widget(delegate->createEditor(&host, {}, table->model()->index(0, 1)));
        auto* edit = qobject_cast<QLineEdit*>(widget.get());
        QVERIFY(edit);
        QString t = text;
        int pos = int(t.size());
        QCOMPARE(int(edit->validator()->validate(t, pos)), state);
        edit->setText(QStringLiteral("3"));
        delegate->setModelData(edit, table->model(), table->model()->index(0, 1));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("5"));
    }

    // OK deletes the selected cruise and writes every row as a point, positions from 1, with the
    // page's speed; a one-row cruise writes its single point. The name goes to the panel.
    void okPosts_data()
    {
        QTest::addColumn<QStringList>("rows"); // preset/dwell
        QTest::newRow("one row") << QStringList{QStringLiteral("3/40")};
        QTest::newRow("three rows") << QStringList{QStringLiteral("2/10"), QStringLiteral("9/255"),
                                                   QStringLiteral("x/7")};
    }
    void okPosts()
    {
        QFETCH(QStringList, rows);
        editor->SetCurrentTour(3);
        editor->SetTourName(QStringLiteral("Yard"));
        QTableWidget* table = editor->GetTourTable(4);
        table->setRowCount(0);
        for (int r = 0; r < rows.size(); ++r) {
            table->insertRow(r);
            table->setItem(r, 0, new QTableWidgetItem(rows[r].section(QLatin1Char('/'), 0, 0)));
            table->setItem(r, 1, new QTableWidgetItem(rows[r].section(QLatin1Char('/'), 1, 1)));
        }
        QSignalSpy named(editor.get(), &CToollistdialog::sig_upTourname);
        editor->btnOk_click();
        QCOMPARE(named.count(), 1);
        QCOMPARE(named.at(0).at(0).toInt(), 3);
        QCOMPARE(named.at(0).at(1).toString(), QStringLiteral("Yard"));
        QCOMPARE(int(frame->posted.size()), 1 + int(rows.size()));
        const Inner_Msg_t& del = frame->posted[0];
        QCOMPARE(del.id, int(MSG_PTZ_DEL_CRUISE));
        QCOMPARE(int(del.param[1]), 4);
        QCOMPARE(int(del.param[0]), kChannel);
        QCOMPARE(int(del.param[6]), dev);
        QCOMPARE(del.context, kWindow);
        for (int r = 0; r < rows.size(); ++r) {
            const Inner_Msg_t& m = frame->posted[size_t(r + 1)];
            QCOMPARE(m.id, int(MSG_PTZ_ADD_CRUISE_POINT));
            QCOMPARE(int(m.param[1]), 4);
            QCOMPARE(int(m.param[2]), rows[r].section(QLatin1Char('/'), 0, 0).toInt()); // "x" counts as 0
            QCOMPARE(int(m.param[7]), rows[r].section(QLatin1Char('/'), 1, 1).toInt());
            QCOMPARE(int(m.param[8]), 5);
            QCOMPARE(int(m.param[9]), r + 1);
            QCOMPARE(m.context, kWindow);
        }
    }

    // OK while the active window plays nothing posts nothing, but still hands the name on.
    void okWithoutVideo()
    {
        LiveWindow(kPage, kWindow, 0, 0, false);
        QSignalSpy named(editor.get(), &CToollistdialog::sig_upTourname);
        editor->btnOk_click();
        QCOMPARE(named.count(), 1);
        QVERIFY(frame->posted.empty());
    }

    // A user who may not preview the channel (Playback only) changes no cruise of the camera: OK sends
    // nothing, the refusal is logged and shown once for the cruise, and the name is still handed on. A
    // user with Preview and no PTZ bit (what the Users page gives) sends the cruise.
    void okFollowsThePreviewRight()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        const auto rightsBefore = ctx->mapChannelRight;
        ctx->strUserName = QStringLiteral("guard");
        ctx->mapChannelRight = {{ChannelRights::Key(dev, kChannel), QStringLiteral("2")}};
        ctx->BuildRightsMap();
        editor->SetCurrentTour(3);
        QTableWidget* table = editor->GetTourTable(4);
        table->setRowCount(0);
        table->insertRow(0);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("2")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("10")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^refused to steer channel %1 of device %2: the "
                                                            "user \"guard\" holds neither its Preview")
                                                 .arg(kChannel + 1)
                                                 .arg(dev)));
        QSignalSpy notices(LiveService::Instance(), &LiveService::sig_showTipMessage);
        QSignalSpy named(editor.get(), &CToollistdialog::sig_upTourname);
        editor->btnOk_click();
        QCOMPARE(named.count(), 1);
        QVERIFY(frame->posted.empty());
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices[0][0].toString(),
                 QStringLiteral("LiveView.You have no right to preview this channel."));

        ctx->mapChannelRight = {{ChannelRights::Key(dev, kChannel), QStringLiteral("3")}};
        ctx->BuildRightsMap();
        editor->SetCurrentTour(3);
        table->setRowCount(0);
        table->insertRow(0);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("2")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("10")));
        editor->btnOk_click();
        QCOMPARE(int(frame->posted.size()), 2); // the cruise's delete and its point
        QCOMPARE(notices.count(), 1);
        frame->posted.clear();
        ctx->strUserName = QStringLiteral("admin");
        ctx->mapChannelRight = rightsBefore;
        ctx->BuildRightsMap();
    }
};

QTEST_MAIN(TstCruiseEditor)
#include "tst_cruiseeditor.moc"
