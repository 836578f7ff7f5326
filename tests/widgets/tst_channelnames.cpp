// The channel-name editor: its pages of 16, the name limits, and the wait for the device's names (inputs
// disabled until the answer for the chosen device, a time-out, answers of another device ignored), with
// the requests seen where the configuration handle posts them.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include "CAppContext.h"
#include "CChannelNameWidget.h"
#include "CDataManager.h"
#include "ChannelNameRules.h"
#include "Inner_Msg_ID.h"
#include "LogicFakes.h"
#include "UserRights.h"

using namespace ChannelNameRules;

namespace {

VG_CHANNELNAME_CFG Names(const QString& prefix)
{
    VG_CHANNELNAME_CFG block;
    std::memset(&block, 0, sizeof block);
    for (int i = 0; i < 32; ++i) {
        block.entries[i].nChannel = i;
        const QByteArray name = QStringLiteral("%1%2").arg(prefix).arg(i + 1).toUtf8();
        std::memcpy(block.entries[i].szName, name.constData(), size_t(name.size()));
    }
    return block;
}

QString Repeat(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

QString Name(const VG_CHANNELNAME_CFG& block, int entry)
{
    const char* f = block.entries[entry].szName;
    return QString::fromUtf8(f, qsizetype(strnlen(f, sizeof block.entries[entry].szName)));
}

} // namespace

class TstChannelNames : public QObject {
    Q_OBJECT

    // What the editor shows: "label:text" per place, "-" for a disabled place.
    static QStringList Places(const CChannelNameWidget& w)
    {
        QStringList out;
        for (int p = 0; p < kPlaces; ++p)
            out << QStringLiteral("%1:%2").arg(w.m_labels[p]->text(),
                                               w.m_edits[p]->isEnabled() ? w.m_edits[p]->text() : "-");
        return out;
    }
    static bool AnyInputEnabled(const CChannelNameWidget& w)
    {
        bool any = w.m_btnOK->isEnabled() || w.m_btnPre->isEnabled() || w.m_btnNext->isEnabled();
        for (QLineEdit* e : w.m_edits)
            any = any || e->isEnabled() || !e->text().isEmpty();
        return any;
    }

private slots:
    // The operator who renames channels holds the Devices CFG right, as everyone who reaches the
    // editor does.
    void initTestCase() { CAppContext::GetInstance()->nUserRight = MenuRights::kDevicesCfg; }

    void places_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("enabledPlaces"); // places 0..n-1 enabled, the rest disabled
        QTest::addColumn<QString>("buttons");   // visible, previous, next
        QTest::newRow("no channels") << 0 << 0 << 0 << "hidden";
        QTest::newRow("8 channels") << 8 << 0 << 8 << "hidden";
        QTest::newRow("16 channels") << 16 << 0 << 16 << "hidden";
        QTest::newRow("20 channels, first page") << 20 << 0 << 16 << "shown ->";
        QTest::newRow("20 channels, second page") << 20 << 1 << 4 << "shown <-";
        QTest::newRow("64 channels, second page") << 64 << 1 << 16 << "shown <-";
    }

    void places()
    {
        QFETCH(int, channels);
        QFETCH(int, page);
        QFETCH(int, enabledPlaces);
        QFETCH(QString, buttons);
        const VG_CHANNELNAME_CFG block = Names(QStringLiteral("N"));
        for (int p = 0; p < kPlaces; ++p) {
            const Place place = PlaceOf(block, channels, page, p);
            QCOMPARE(place.channel, page * 16 + p + 1);
            QCOMPARE(place.enabled, p < enabledPlaces);
            QCOMPARE(place.text, place.enabled ? QStringLiteral("N%1").arg(page * 16 + p + 1) : QString());
        }
        const PageButtons b = ButtonsOf(channels, page);
        const QString shown =
            !b.visible ? QStringLiteral("hidden")
                       : QStringLiteral("shown %1%2").arg(b.previous ? "<" : "-", b.next ? ">" : "-");
        QCOMPARE(shown, buttons);
    }

    // Names are cut between characters to 32 characters and 127 bytes, so the 128-byte field keeps its
    // terminator.
    void nameLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString cjk32 = Repeat(QStringLiteral("门"), 32);
        const QString emoji = QString::fromUcs4(U"\U0001F3E0");
        QTest::newRow("short") << "Gate"
                               << "Gate";
        QTest::newRow("33 ascii") << Repeat("a", 33) << Repeat("a", 32);
        QTest::newRow("32 cjk, 96 bytes") << cjk32 << cjk32;
        QTest::newRow("33 cjk") << cjk32 + QStringLiteral("门") << cjk32;
        QTest::newRow("32 emoji, 128 bytes") << Repeat(emoji, 32) << Repeat(emoji, 31);
        QTest::newRow("31 ascii then emoji") << Repeat("b", 31) + emoji << Repeat("b", 31) + emoji;
    }

    void nameLimits()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(FitName(text), stored);
        VG_CHANNELNAME_CFG block = Names(QStringLiteral("Old name "));
        SavePage(&block, 4, 0, QStringList{text});
        QCOMPARE(Name(block, 0), stored);
        QVERIFY(strnlen(block.entries[0].szName, 128) < 128);
    }

    // A shorter name leaves nothing of the old one; a name longer than an edit holds survives when the
    // place was left alone; channel words and channels the device lacks are not touched.
    void savePage()
    {
        VG_CHANNELNAME_CFG block = Names(QStringLiteral("Camera number "));
        const QString longName = Repeat(QStringLiteral("x"), 40);
        std::memcpy(block.entries[17].szName, longName.toLatin1().constData(), 40);
        block.entries[18].nChannel = 77;
        const VG_CHANNELNAME_CFG before = block;
        QStringList texts;
        for (int p = 0; p < kPlaces; ++p)
            texts << PlaceOf(block, 19, 1, p).text;
        texts[0] = QStringLiteral("Dock");
        texts[2] = QStringLiteral("Yard");
        texts[5] = QStringLiteral("not a channel");
        SavePage(&block, 19, 1, texts);
        QCOMPARE(QByteArray(block.entries[16].szName, 128), QByteArray("Dock").append(124, '\0'));
        QCOMPARE(Name(block, 17), longName);
        QCOMPARE(Name(block, 18), QStringLiteral("Yard"));
        QCOMPARE(block.entries[18].nChannel, 77);
        QVERIFY(std::memcmp(&block.entries[19], &before.entries[19], sizeof(VG_CHANNELNAME_ENTRY) * 13) == 0);
        QVERIFY(std::memcmp(&block.entries[0], &before.entries[0], sizeof(VG_CHANNELNAME_ENTRY) * 16) == 0);
    }

    // A 20-channel device: read, both pages edited, OK on the second page sends the whole block with the
    // first page's edits kept, stored in the data manager before request 265 goes.
    void editTwoPages()
    {
        FakeRequestEntry entry;
        CChannelNameWidget w;
        w.show();
        w.GetChannelName(7, 20);
        const auto reads = entry.Posted(MSG_CFG_GET_CHANNEL_NAMES);
        QCOMPARE(reads.size(), size_t(1));
        QCOMPARE(reads[0].param[6], intptr_t(7));
        QVERIFY(w.Waiting());
        QVERIFY(!AnyInputEnabled(w));
        QVERIFY(w.m_btnCancel->isEnabled());
        QVERIFY(w.m_btnNext->isVisible());

        QSignalSpy exits(&w, &CChannelNameWidget::sig_exit);
        w.onGetChannelName(7, Names(QStringLiteral("C")), 0);
        QCOMPARE(exits.count(), 1);
        QVERIFY(!w.Waiting());
        QCOMPARE(Places(w).mid(0, 3), (QStringList{"1:C1", "2:C2", "3:C3"}));
        QVERIFY(!w.m_btnPre->isEnabled() && w.m_btnNext->isEnabled() && w.m_btnOK->isEnabled());

        w.m_edits[1]->setText(QStringLiteral("Lobby"));
        QTest::mouseClick(w.m_btnNext, Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), 1);
        QCOMPARE(Places(w),
                 (QStringList{"17:C17", "18:C18", "19:C19", "20:C20", "21:-", "22:-", "23:-", "24:-", "25:-",
                              "26:-", "27:-", "28:-", "29:-", "30:-", "31:-", "32:-"}));
        QVERIFY(w.m_btnPre->isEnabled() && !w.m_btnNext->isEnabled());
        w.m_edits[3]->setText(QStringLiteral("大门"));
        QTest::mouseClick(w.m_btnOK, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));

        const auto writes = entry.Posted(MSG_CFG_SET_CHANNEL_NAMES);
        QCOMPARE(writes.size(), size_t(1));
        QCOMPARE(writes[0].param[6], intptr_t(7));
        VG_CHANNELNAME_CFG sent;
        QCOMPARE(CDataManager::GetInstance()->GetDeviceChannelNames(7, &sent), 0);
        QCOMPARE(Name(sent, 0), QStringLiteral("C1"));
        QCOMPARE(Name(sent, 1), QStringLiteral("Lobby"));
        QCOMPARE(Name(sent, 19), QStringLiteral("大门"));
        QCOMPARE(Name(sent, 20), QStringLiteral("C21")); // beyond the channels: as received

        // Reused for another device after closing on the second page: first page, that device's names.
        w.show();
        w.GetChannelName(8, 4);
        QCOMPARE(w.CurrentPage(), 0);
        QVERIFY(!w.m_btnPre->isVisible() && !w.m_btnNext->isVisible());
        w.onGetChannelName(8, Names(QStringLiteral("D")), 0);
        QCOMPARE(Places(w).mid(3, 2), (QStringList{"4:D4", "5:-"}));
    }

    // Until the answer for the chosen device arrives nothing can be sent; the answer of the device chosen
    // before never fills the current one, neither does an answer after a time-out.
    void waitForTheChosenDevice()
    {
        FakeRequestEntry entry;
        CChannelNameWidget w;
        w.show();
        w.GetChannelName(1, 8);
        w.onGetChannelName(1, Names(QStringLiteral("A")), 0);
        QCOMPARE(w.m_edits[0]->text(), QStringLiteral("A1"));

        w.GetChannelName(2, 8); // the operator chose another device
        QVERIFY(!AnyInputEnabled(w));
        w.slot_onOkClick(); // nothing to send yet
        QCOMPARE(entry.Posted(MSG_CFG_SET_CHANNEL_NAMES).size(), size_t(0));
        QVERIFY(w.isVisible());
        QSignalSpy failed(&w, &CChannelNameWidget::sig_readFailed);
        w.onGetChannelName(1, Names(QStringLiteral("Late")), 0); // device 1's late answer
        QVERIFY(w.Waiting());
        QVERIFY(!AnyInputEnabled(w));
        w.onGetChannelName(1, VG_CHANNELNAME_CFG{}, -1);
        QCOMPARE(failed.count(), 0);

        w.onGetChannelName(2, Names(QStringLiteral("B")), 0);
        QCOMPARE(w.m_edits[7]->text(), QStringLiteral("B8"));
        w.onGetChannelName(2, Names(QStringLiteral("Again")), 0); // no wait: changes nothing
        QCOMPARE(w.m_edits[7]->text(), QStringLiteral("B8"));
    }

    void failedReadAndTimeout()
    {
        FakeRequestEntry entry;
        CChannelNameWidget w;
        QSignalSpy failed(&w, &CChannelNameWidget::sig_readFailed);
        QSignalSpy exits(&w, &CChannelNameWidget::sig_exit);
        w.show();
        w.GetChannelName(3, 8);
        w.onGetChannelName(3, VG_CHANNELNAME_CFG{}, -1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 3);
        QCOMPARE(exits.count(), 1);
        QVERIFY(!AnyInputEnabled(w) && w.m_btnCancel->isEnabled());

        w.SetAnswerTimeoutMs(50);
        w.GetChannelName(4, 8);
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 2; }, 5000));
        QCOMPARE(failed.at(1).at(0).toInt(), 4);
        QVERIFY(!w.Waiting());
        w.onGetChannelName(4, Names(QStringLiteral("Late")), 0);
        QVERIFY(!AnyInputEnabled(w));

        // Closing ends the wait silently: no failure afterwards.
        w.GetChannelName(5, 8);
        QTest::mouseClick(w.m_btnCancel, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.Waiting());
        QCOMPARE(failed.count(), 2);
        QCOMPARE(entry.Posted(MSG_CFG_SET_CHANNEL_NAMES).size(), size_t(0));
    }

    // Typing is held to the limits: a 33rd character and a character past 127 bytes are refused.
    void editsHoldTheLimits()
    {
        CChannelNameWidget w;
        w.show();
        w.FillChannelNames(Names(QStringLiteral("E")), 4);
        QLineEdit* edit = w.m_edits[0];
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, Repeat("k", 40));
        QCOMPARE(edit->text(), Repeat("k", 32));
        edit->clear();
        const QString emoji = QString::fromUcs4(U"\U0001F3E0");
        for (int i = 0; i < 32; ++i)
            edit->insert(emoji);
        QCOMPARE(edit->text(), Repeat(emoji, 31));
    }
};

QTEST_MAIN(TstChannelNames)
#include "tst_channelnames.moc"
