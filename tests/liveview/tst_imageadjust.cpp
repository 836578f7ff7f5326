// The picture adjustment dialog: what a slider change and Reset send (notification 165 with the four
// values in their travelling order), what opening it on a live or an idle window does, and the
// colour answer moving the sliders of every page's dialog.
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <memory>

#include "CImageAdjustDialog.h"
#include "LogicMessages.h"
#include "PtzFakes.h"

namespace {
constexpr int kPage = 1;
constexpr int kWindow = 9;
constexpr int kDev = 42;
constexpr int kChannel = 3;

struct Colours {
    int brightness, contrast, saturation, hue;
};
// The live module reads saturation from the context field and hue from the request-number field.
Colours Sent(const Inner_Msg_t& m)
{
    return {int(m.param[1]), int(m.param[2]), m.context, m.seq};
}
bool operator==(const Colours& a, const Colours& b)
{
    return a.brightness == b.brightness && a.contrast == b.contrast && a.saturation == b.saturation &&
           a.hue == b.hue;
}
} // namespace

class TstImageAdjust : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRequestEntry> frame;
    std::unique_ptr<FakeLiveService> window;

    QSlider* Slider(CImageAdjustDialog& d, const char* name)
    {
        return d.findChild<QSlider*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        frame = std::make_unique<FakeRequestEntry>(true);
        window = std::make_unique<FakeLiveService>();
        CAppContext::GetInstance()->nCurLivePage = kPage;
        LiveWindow(kPage, kWindow, kDev, kChannel);
    }
    void cleanup()
    {
        window.reset();
        frame.reset();
        LiveWindow(kPage, kWindow, 0, 0, false);
    }

    // Building sends nothing; moving hue sends the other three unchanged; Reset sends 64s even when
    // every slider already stands at 64.
    void slidersSend()
    {
        CImageAdjustDialog dialog(kPage);
        QVERIFY(frame->posted.empty());
        for (const char* name : {"sldBrightness", "sldhue", "sldContrast", "sldSaturation"}) {
            QCOMPARE(Slider(dialog, name)->minimum(), 1);
            QCOMPARE(Slider(dialog, name)->maximum(), 128);
            QCOMPARE(Slider(dialog, name)->value(), 64);
        }
        dialog.slot_SetColorPose(10, 20, 30, 40);
        frame->posted.clear();
        Slider(dialog, "sldhue")->setValue(99);
        auto sent = frame->Posted(MSG_RP_SET_COLOR);
        QCOMPARE(int(sent.size()), 1);
        QVERIFY((Sent(sent[0]) == Colours{10, 20, 30, 99}));
        QCOMPARE(int(sent[0].param[0]), kChannel);
        QCOMPARE(int(sent[0].param[6]), kDev);
        Slider(dialog, "sldSaturation")->setValue(31);
        QVERIFY((Sent(frame->posted.back()) == Colours{10, 20, 31, 99}));

        // Reset sends the four 64s once, with no mixture of old and new values before them.
        for (int round = 0; round < 2; ++round) {
            frame->posted.clear();
            dialog.findChild<QPushButton*>(QStringLiteral("btnReset"))->click();
            sent = frame->Posted(MSG_RP_SET_COLOR);
            QCOMPARE(int(sent.size()), 1);
            QVERIFY((Sent(sent[0]) == Colours{64, 64, 64, 64}));
            QCOMPARE(Slider(dialog, "sldhue")->value(), 64);
        }
    }

    // Opening on a live window asks for its colours; the answer moves the sliders of both pages'
    // dialogs and is not sent back to the window. Opening on an idle window puts every slider at 64 and sends
    // nothing, not even to the page's active window.
    void loadWindowColor()
    {
        CImageAdjustDialog dialog(kPage);
        CImageAdjustDialog other(0);
        dialog.LoadWindowColor(kWindow);
        const auto asked = frame->Posted(MSG_RP_GET_COLOR);
        QCOMPARE(int(asked.size()), 1);
        QCOMPARE(int(asked[0].param[6]), kDev);
        QCOMPARE(int(asked[0].param[0]), kChannel);
        emit window->live->sig_setColor(11, 22, 33, 44);
        for (CImageAdjustDialog* d : {&dialog, &other}) {
            QCOMPARE(Slider(*d, "sldBrightness")->value(), 11);
            QCOMPARE(Slider(*d, "sldContrast")->value(), 22);
            QCOMPARE(Slider(*d, "sldSaturation")->value(), 33);
            QCOMPARE(Slider(*d, "sldhue")->value(), 44);
        }
        QVERIFY(frame->Posted(MSG_RP_SET_COLOR).empty());
        Slider(dialog, "sldhue")->setValue(45);
        QVERIFY((Sent(frame->Posted(MSG_RP_SET_COLOR).back()) == Colours{11, 22, 33, 45}));

        LiveWindow(kPage, 2, 0, 0, false);
        LiveWindow(kPage, kWindow, kDev, kChannel); // the active window stays the live one
        frame->posted.clear();
        dialog.LoadWindowColor(2);
        QVERIFY(frame->Posted(MSG_RP_GET_COLOR).empty());
        QVERIFY(frame->Posted(MSG_RP_SET_COLOR).empty()); // the live active window keeps its colours
        for (const char* name : {"sldBrightness", "sldhue", "sldContrast", "sldSaturation"})
            QCOMPARE(Slider(dialog, name)->value(), 64);
    }

    // Quit hides the dialog and keeps its sliders.
    void quitKeepsValues()
    {
        CImageAdjustDialog dialog(kPage);
        dialog.show();
        Slider(dialog, "sldContrast")->setValue(80);
        dialog.findChild<QPushButton*>(QStringLiteral("btnQuit"))->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Slider(dialog, "sldContrast")->value(), 80);
    }
};

QTEST_MAIN(TstImageAdjust)
#include "tst_imageadjust.moc"
