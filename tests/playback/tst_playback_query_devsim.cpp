// The record query pane against devsim through the program's logic layer and plug-in: the record
// queries a device is asked, in order and with their type codes (devsim's query log), for one channel
// and for several checked in a chosen order, each query waiting for the answer to the one before as
// the playback page makes it; and the answers of a record-type search hold only files of that type, at
// the minutes devsim records it.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include "CAppContext.h"
#include "CDeviceTreeWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "ChannelRights.h"
#include "DefDateTimeEdit.h"
#include "PlaybackDevsim.h"

namespace {

const char kFleet[] = "[fleet]\nclip_seconds=1\n"
                      "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=4\naudio=0\n";

QTreeWidgetItem* Channel(QTreeWidget* tree, int devId, int channel)
{
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (item->data(0, ItemRoleKind).toInt() == NodeChannel &&
            item->data(0, ItemRoleDevice).toInt() == devId && item->data(0, ItemRoleId).toInt() == channel)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* hit = find(item->child(i)))
                return hit;
        return nullptr;
    };
    return tree->topLevelItemCount() ? find(tree->topLevelItem(0)) : nullptr;
}

} // namespace

class TstPlaybackQueryDevsim : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    // The answers to record queries seen so far.
    size_t QueryAnswers()
    {
        std::lock_guard<std::mutex> lock(frame->waiter.m);
        size_t n = 0;
        for (const RouterHarness::Answer& a : frame->answers)
            n += a.request.id == MSG_PB_QUERY_RECORD;
        return n;
    }

    // Searches with the pane as the page does: after each complete answer the next channel (atOnce:
    // every next channel at once, each while the one before still runs in the plug-in). Returns devsim's
    // query log of the search ("channel:type" ...), or an empty text when an answer was missing or
    // failed.
    QString Search(CPlaybackMenuwnd& pane, int expectedQueries, bool atOnce = false)
    {
        sim.control(QStringLiteral("takequeries nvr"));
        const size_t before = QueryAnswers();
        pane.btnSearch->click();
        for (int i = 1; i <= expectedQueries; ++i) {
            if (atOnce) {
                pane.QueryNextChannel();
                continue;
            }
            if (!QTest::qWaitFor([&] { return QueryAnswers() >= before + size_t(i); }, 30000))
                return QString();
            pane.QueryNextChannel();
        }
        if (!QTest::qWaitFor([&] { return QueryAnswers() >= before + size_t(expectedQueries); }, 60000))
            return QString();
        std::lock_guard<std::mutex> lock(frame->waiter.m);
        for (size_t i = before; i < frame->answers.size(); ++i)
            if (frame->answers[i].request.id == MSG_PB_QUERY_RECORD && frame->answers[i].response.result != 0)
                return QString();
        return sim.control(QStringLiteral("takequeries nvr"));
    }

private slots:
    void initTestCase()
    {
        Start(kFleet);
        CAppContext::GetInstance()->mapChannelRight = ChannelRights::AllChannels();
    }
    void cleanupTestCase()
    {
        CPlaybackHandle::DestroyInstance();
        Stop();
    }

    void queriesAsTheDeviceSeesThem_data()
    {
        QTest::addColumn<QList<int>>("channels"); // in checking order
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("atOnce"); // each next channel asked while the one before runs
        QTest::newRow("one channel, all records") << QList<int>{1} << 0 << false << "OK 1:0" << false;
        QTest::newRow("one channel, time records") << QList<int>{3} << 1 << false << "OK 3:3" << false;
        QTest::newRow("one channel, manual") << QList<int>{0} << 2 << false << "OK 0:4" << false;
        QTest::newRow("one channel, alarm") << QList<int>{0} << 3 << false << "OK 0:1" << false;
        QTest::newRow("one channel, motion") << QList<int>{0} << 4 << false << "OK 0:2" << false;
        QTest::newRow("one channel, intelligent") << QList<int>{0} << 5 << false << "OK 0:5" << false;
        QTest::newRow("one channel, time pictures") << QList<int>{2} << 1 << true << "OK 2:13" << false;
        QTest::newRow("four channels in checking order")
            << QList<int>{2, 0, 3, 1} << 4 << false << "OK 2:2 0:2 3:2 1:2" << false;
        QTest::newRow("two channels, pictures") << QList<int>{1, 3} << 2 << true << "OK 1:9 3:9" << false;
        // The plug-in refuses a query while another runs: the refused ones wait and start in order.
        QTest::newRow("four channels asked while the one before runs")
            << QList<int>{2, 0, 3, 1} << 4 << false << "OK 2:2 0:2 3:2 1:2" << true;
    }
    void queriesAsTheDeviceSeesThem()
    {
        QFETCH(QList<int>, channels);
        QFETCH(int, comboIndex);
        QFETCH(bool, picture);
        QFETCH(QString, log);
        QFETCH(bool, atOnce);
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        for (int c : channels) {
            QTreeWidgetItem* item = Channel(pane.Backtree, dev, c);
            QVERIFY(item);
            item->setCheckState(0, Qt::Checked);
        }
        pane.cmbRecordType->setCurrentIndex(comboIndex);
        (picture ? pane.rdoPicture : pane.rdoRecord)->click();
        // Yesterday morning: 24 files, one page of the device per query.
        pane.dateTimeEditStart->getDateTime(QDateTime(Yesterday(), QTime(8, 0)));
        pane.dateTimeEditFinish->getDateTime(QDateTime(Yesterday(), QTime(12, 0)));
        QCOMPARE(Search(pane, int(channels.size()), atOnce), log);
        QVERIFY(pane.btnSearch->isEnabled());
    }

    void aTypeSearchFindsThatTypeAtItsMinutes()
    {
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        Channel(pane.Backtree, dev, 1)->setCheckState(0, Qt::Checked);
        pane.dateTimeEditStart->getDateTime(QDateTime(Yesterday(), QTime(8, 0)));
        pane.dateTimeEditFinish->getDateTime(QDateTime(Yesterday(), QTime(12, 0)));
        // Item data of the entries, the tag their file names carry and the minute devsim records them.
        struct Case {
            int comboIndex;
            const char* tag;
            int minute;
        };
        const Case cases[] = {{3, "[A]", 25}, {4, "[D]", 15}, {2, "[M]", 35}, {5, "[I]", 45}};
        for (const Case& c : cases) {
            pane.cmbRecordType->setCurrentIndex(c.comboIndex);
            QVERIFY(!Search(pane, 1).isEmpty());
            VG_Record_Result_Info result;
            QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(pane.CurrentQueryNumber(), &result), 0);
            QCOMPARE(result.nTotal, 4); // one an hour from 08:00 to 12:00
            for (const VG_Record_File_Info& e : result.files) {
                QVERIFY2(QByteArray(e.szFileName).contains(c.tag), e.szFileName);
                QCOMPARE(QDateTime::fromSecsSinceEpoch(e.tStart).time().minute(), c.minute);
                QCOMPARE(int(e.byPicture), 0);
            }
        }
        // Pictures: one a file, named .jpg.
        pane.rdoPicture->click();
        pane.cmbRecordType->setCurrentIndex(1);
        QVERIFY(!Search(pane, 1).isEmpty());
        VG_Record_Result_Info pictures;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryResult(pane.CurrentQueryNumber(), &pictures), 0);
        QCOMPARE(pictures.nTotal, 8); // :05 and :55 of each hour
        for (const VG_Record_File_Info& e : pictures.files) {
            QVERIFY2(QByteArray(e.szFileName).endsWith("[R].jpg"), e.szFileName);
            QCOMPARE(int(e.byPicture), 1);
        }
    }
};

QTEST_MAIN(TstPlaybackQueryDevsim)
#include "tst_playback_query_devsim.moc"
