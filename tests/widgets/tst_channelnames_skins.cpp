// The channel-name editor on a real X server (Xvfb) in both skins, filled for a 20-channel device and
// on its second page: the skin's title bar, every place's number and name readable, the disabled
// places empty and unlike the enabled ones, the buttons whole and apart. Screenshots beside the test binary
// (channelnames_<skin>[_page2].png) for a look by eye.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "CChannelNameWidget.h"
#include "SkinFixture.h"
#include "SkinShots.h"

class TstChannelNamesSkins : public QObject {
    Q_OBJECT

private slots:
    void look_data() { AddSkinRows(); }

    void look()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        for (int i = 0; i < 32; ++i) {
            const QByteArray name = QStringLiteral("Camera %1").arg(i + 1).toUtf8();
            std::memcpy(names.entries[i].szName, name.constData(), size_t(name.size()));
        }
        const QByteArray gate = QStringLiteral("大门").toUtf8();
        std::memset(names.entries[1].szName, 0, 128);
        std::memcpy(names.entries[1].szName, gate.constData(), size_t(gate.size()));

        CChannelNameWidget w;
        w.FillChannelNames(names, 20);
        QList<QWidget*> controls;
        for (int p = 0; p < ChannelNameRules::kPlaces; ++p)
            controls << w.m_labels[p] << w.m_edits[p];
        controls << w.m_btnPre << w.m_btnNext << w.m_btnOK << w.m_btnCancel;

        // Every place shows its number and its name in ink that stands out from the field behind it.
        auto readable = [&](const QImage& shot, int places) {
            for (int p = 0; p < places; ++p) {
                const QRect label = RectIn(w.m_labels[p], &w), edit = RectIn(w.m_edits[p], &w);
                const QRgb field = shot.pixel(edit.right() - 4, edit.center().y());
                if (PixelsUnlike(shot, label, skin.background, 150) < 4 ||
                    PixelsUnlike(shot, edit.adjusted(2, 2, -2, -2), field, 150) < 8)
                    return false;
            }
            return true;
        };
        const QImage first = ShowAndGrab(&w, skin, [&](const QImage& s) { return readable(s, 16); });
        QVERIFY2(!first.isNull(), "the first page is not painted readable in the skin");
        first.save(ShotPath(QStringLiteral("channelnames_%1").arg(skin.name)));
        QCOMPARE(LayoutFault(&w, controls), QString());
        QVERIFY(!w.m_btnPre->isEnabled() && w.m_btnNext->isEnabled());

        QTest::mouseClick(w.m_btnNext, Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), 1);
        for (int p = 4; p < ChannelNameRules::kPlaces; ++p)
            QVERIFY(!w.m_edits[p]->isEnabled());
        // Channels 17 to 20 show their names; 21 to 32 are disabled and show none.
        auto secondPage = [&](const QImage& shot) {
            if (!readable(shot, 4))
                return false;
            for (int p = 4; p < ChannelNameRules::kPlaces; ++p)
                if (DistinctColours(shot, RectIn(w.m_edits[p], &w).adjusted(3, 3, -3, -3)) != 1)
                    return false;
            return true;
        };
        QImage second;
        const bool shown = QTest::qWaitFor(
            [&] {
                second = GrabScreen(&w);
                return secondPage(second);
            },
            5000);
        second.save(ShotPath(QStringLiteral("channelnames_%1_page2").arg(skin.name)));
        QVERIFY2(shown, "the second page is not painted as expected");
        // A disabled place looks switched off beside an enabled one.
        const QRect on = RectIn(w.m_edits[0], &w), off = RectIn(w.m_edits[4], &w);
        QVERIFY(Distance(second.pixel(on.right() - 4, on.center().y()),
                         second.pixel(off.right() - 4, off.center().y())) >= 30);
        QCOMPARE(w.m_labels[15]->text(), QStringLiteral("32"));
    }
};

QTEST_MAIN(TstChannelNamesSkins)
#include "tst_channelnames_skins.moc"
