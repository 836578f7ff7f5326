// The PTZ panel of a live page without the page: which request each control sends for the active
// window (through the live request handle to a recording main frame), the speed it carries, the
// enable rules per window state, the toggles restored from the stored status and set by answers, the
// preset list's edit mode with what save and delete post, a refused save putting the old name back,
// the scan-limit rules, the cruise names, and the list texts' rules.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CToollistdialog.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "PtzFakes.h"
#include "PtzPanelRules.h"
#include "RuntimeRecords.h"

namespace {
constexpr int kPage = 1;
constexpr int kWindow = 7;
constexpr int kChannel = 2;

void SetFamily(int devId, int family)
{
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    mgr->Lock();
    dev->devcFac = family;
    mgr->Unlock();
}

void SetStatus(int devId, int channel, int function, bool aux = false)
{
    PTZ_STATUS status;
    status.nFunction = function;
    status.bAuxOn = aux ? 1 : 0;
    status.nDevID = devId;
    CDataManager::GetInstance()->SetPtzStatus(PtzKey(devId, channel), status);
}

// Press and release of a plain button as the mouse does them.
void Hold(QPushButton* button)
{
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
}
} // namespace

class TstPtzPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<FakeRequestEntry> frame;
    std::unique_ptr<FakeLiveService> window;
    std::unique_ptr<CPTZwnd> panel;
    int dev = 0;

    template <class T> T* Child(const char* name)
    {
        T* child = panel->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    // The last request posted, or an id of -1 when none was.
    Inner_Msg_t Last()
    {
        if (frame->posted.empty()) {
            Inner_Msg_t none = ZeroMsg();
            none.id = -1;
            return none;
        }
        return frame->posted.back();
    }
    void ShowFunctions(int page)
    {
        if (!Button("btnicon")->isChecked())
            Button("btnicon")->click();
        Child<QComboBox>("comFunlist")->setCurrentIndex(page);
    }

private slots:
    void init()
    {
        data = std::make_unique<LogicTestData>();
        dev = LogicTestData::AddDevice("127.0.0.1", 9000);
        QVERIFY(dev > 0);
        frame = std::make_unique<FakeRequestEntry>(true);
        window = std::make_unique<FakeLiveService>();
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nPtzSpeed[kPage] = 8;
        LiveWindow(kPage, kWindow, dev, kChannel);
        panel = std::make_unique<CPTZwnd>(kPage);
        panel->SetCurrentWnd(kWindow);
        panel->show();
        frame->posted.clear();
    }
    void cleanup()
    {
        panel.reset();
        window.reset();
        frame.reset();
        LiveWindow(kPage, kWindow, 0, 0, false);
        data.reset();
    }

    void itemTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain number") << "12"
                                      << "";
        QTest::newRow("name") << "5 Gate"
                              << "Gate";
        QTest::newRow("blanks kept") << "12 Door Left"
                                     << "Door Left";
        QTest::newRow("empty name") << "5 "
                                    << "";
    }
    void itemTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(CPTZwnd::GetItemName(text), name);
    }

    void presetNameBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::newRow("fits") << "Gate" << 4;
        QTest::newRow("31 exactly") << QString(31, QLatin1Char('a')) << 31;
        QTest::newRow("40 ascii cut") << QString(40, QLatin1Char('a')) << 31;
        // 30 ASCII and a two-byte letter: the letter would end at byte 32 and is left out whole.
        QTest::newRow("two-byte at the edge") << QString(30, QLatin1Char('a')) + QChar(0xE9) << 30;
        // Ten three-byte characters are 30 bytes; the eleventh would not fit whole.
        QTest::newRow("three-byte") << QString(11, QChar(0x95E8)) << 30;
    }
    void presetNameBytes()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        const QByteArray cut = PresetNameBytes(name, kPresetNameMaxBytes);
        QCOMPARE(int(cut.size()), bytes);
        QVERIFY(name.startsWith(QString::fromUtf8(cut))); // whole characters only
    }

    // More Functions shows and hides the list and the function pages; the list offers seven entries
    // and the seventh is auto focus (the wiper page is not reachable).
    void functionArea()
    {
        QSignalSpy more(panel.get(), &CPTZwnd::sig_MoreFunctions);
        auto* list = Child<QComboBox>("comFunlist");
        auto* pages = Child<QStackedWidget>("FunWidget");
        QVERIFY(!list->isVisible());
        QVERIFY(!pages->isVisible());
        Button("btnMoreFunctions")->click();
        QVERIFY(list->isVisible() && pages->isVisible());
        QVERIFY(Button("btnicon")->isChecked());
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pagePrewset"));
        QCOMPARE(list->count(), 7);
        QCOMPARE(list->itemText(0), Translate("LiveView.Prewset point"));
        list->setCurrentIndex(6);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageAutoFous"));
        Button("btnicon")->click();
        QVERIFY(!list->isVisible() && !pages->isVisible());
        QCOMPARE(more.count(), 2);
    }

    // Every control's request for the active window: id, command, argument, stop value.
    void commands_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("fields"); // id, param 1, param 2, param 8 per request
        const int move = MSG_PTZ_MOVE, lens = MSG_PTZ_LENS, ctl = MSG_PTZ_CONTROL;
        QTest::newRow("zoom+ held") << "btnZoomInc" << -1 << QList<int>{lens, 4, 8, 0, lens, 4, 8, 1};
        QTest::newRow("zoom- held") << "btnZoomDec" << -1 << QList<int>{lens, 5, 8, 0, lens, 5, 8, 1};
        QTest::newRow("focus+ held") << "btnFocusInc" << -1 << QList<int>{lens, 6, 8, 0, lens, 6, 8, 1};
        QTest::newRow("focus- held") << "btnFocusDec" << -1 << QList<int>{lens, 7, 8, 0, lens, 7, 8, 1};
        QTest::newRow("iris+ held") << "btnApertureInc" << -1 << QList<int>{lens, 8, 8, 0, lens, 8, 8, 1};
        QTest::newRow("iris- held") << "btnApertureDec" << -1 << QList<int>{lens, 9, 8, 0, lens, 9, 8, 1};
        QTest::newRow("locate preset 1") << "btnPrewsetLocate" << 0 << QList<int>{ctl, 11, 1, 0};
        QTest::newRow("cruise start") << "btnTourstart" << 1 << QList<int>{ctl, 14, 1, 0};
        QTest::newRow("pan start") << "btnPanstart" << 2 << QList<int>{ctl, 40, 0, 0};
        QTest::newRow("scan start") << "btnScanstart" << 3 << QList<int>{ctl, 44, 1, 0};
        QTest::newRow("pattern record") << "btnPattenset" << 4 << QList<int>{ctl, 46, 1, 0};
        QTest::newRow("pattern run") << "btnPattenstart" << 4 << QList<int>{ctl, 48, 1, 0};
        QTest::newRow("auto focus") << "btnAutoFous" << 6 << QList<int>{move, 68, 8, 0};
        Q_UNUSED(move);
    }
    void commands()
    {
        QFETCH(QString, control);
        QFETCH(int, page);
        QFETCH(QList<int>, fields);
        QPushButton* button = Button(control.toLatin1().constData());
        if (page < 0) {
            Hold(button);
        } else {
            ShowFunctions(page);
            button->click();
        }
        QCOMPARE(int(frame->posted.size()), int(fields.size() / 4));
        for (size_t i = 0; i < frame->posted.size(); ++i) {
            const Inner_Msg_t& m = frame->posted[i];
            QCOMPARE(m.id, fields[int(i * 4)]);
            QCOMPARE(int(m.param[1]), fields[int(i * 4 + 1)]);
            QCOMPARE(int(m.param[2]), fields[int(i * 4 + 2)]);
            QCOMPARE(int(m.param[8]), fields[int(i * 4 + 3)]);
            QCOMPARE(int(m.param[0]), kChannel);
            QCOMPARE(int(m.param[6]), dev);
        }
    }

    // The nine pad parts: code on press with stop 0, on release with stop 1.
    void padParts()
    {
        CPTZButtons* pad = panel->findChild<CPTZButtons*>(QStringLiteral("btnptz"));
        QVERIFY(pad);
        const std::pair<CPushButton*, int> parts[] = {
            {pad->btnUp, 0},        {pad->btnDown, 1},       {pad->btnLeft, 2},
            {pad->btnRight, 3},     {pad->btnUpLeft, 32},    {pad->btnUpRight, 33},
            {pad->btnDownLeft, 34}, {pad->btnDownRight, 35}, {pad->btnCenter, 67}};
        for (const auto& [part, code] : parts) {
            frame->posted.clear();
            emit part->sig_btnClick(part->code(), 0);
            emit part->sig_btnClick(part->code(), 1);
            QCOMPARE(int(frame->posted.size()), 2);
            QCOMPARE(frame->posted[0].id, int(MSG_PTZ_MOVE));
            QCOMPARE(int(frame->posted[0].param[1]), code);
            QCOMPARE(int(frame->posted[0].param[8]), 0);
            QCOMPARE(int(frame->posted[1].param[8]), 1);
        }
    }

    // The slider shows the page's speed (8 at start); moving it sets the speed and its tool tip.
    void speed()
    {
        auto* slider = Child<QSlider>("StepSlider");
        QCOMPARE(slider->value(), 8);
        QCOMPARE(slider->toolTip(), QStringLiteral("8"));
        Hold(Button("btnZoomInc"));
        QCOMPARE(int(frame->posted.front().param[2]), 8);
        slider->setValue(3);
        QCOMPARE(CAppContext::GetInstance()->nPtzSpeed[kPage].load(), 3);
        QCOMPARE(slider->toolTip(), QStringLiteral("3"));
        frame->posted.clear();
        Hold(Button("btnZoomInc"));
        QCOMPARE(int(frame->posted.front().param[2]), 3);
    }

    // Which controls a window's state enables.
    void enableRules_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("functions");
        QTest::newRow("idle window") << false << 0 << false << false;
        QTest::newRow("live, family 0") << true << 0 << true << true;
        QTest::newRow("live, family 1: no function pages") << true << 1 << true << false;
        QTest::newRow("live, unknown device") << true << -1 << true << true;
    }
    void enableRules()
    {
        QFETCH(bool, live);
        QFETCH(int, family);
        QFETCH(bool, controls);
        QFETCH(bool, functions);
        int device = dev;
        if (family >= 0)
            SetFamily(dev, family);
        else
            device = dev + 1000;
        Button("btnPanstart")->setChecked(true);
        LiveWindow(kPage, 3, device, 1, live);
        panel->SetCurrentWnd(3);
        for (const char* name : {"btnMouse", "btnZoomInc", "btnZoomDec", "btnFocusInc", "btnFocusDec",
                                 "btnApertureInc", "btnApertureDec", "btnMoreFunctions"})
            QVERIFY2(Button(name)->isEnabled() == controls, name);
        QCOMPARE(panel->findChild<CPTZButtons*>()->isEnabled(), controls);
        QCOMPARE(Child<QStackedWidget>("FunWidget")->isEnabled(), functions);
        QVERIFY(Child<QSlider>("StepSlider")->isEnabled()); // never touched
        QVERIFY(!Button("btnPanstart")->isChecked());       // cleared in every case
    }

    // A panel built while the page's active window plays nothing starts with its controls disabled;
    // built over a live window of a family-1 device, without the function pages.
    void builtOverTheActiveWindow()
    {
        LiveWindow(kPage, 3, 0, 0, false);
        CPTZwnd idle(kPage);
        QVERIFY(!idle.findChild<QPushButton*>(QStringLiteral("btnZoomInc"))->isEnabled());
        QVERIFY(!idle.findChild<CPTZButtons*>()->isEnabled());
        SetFamily(dev, 1);
        LiveWindow(kPage, 3, dev, kChannel);
        CPTZwnd live(kPage);
        QVERIFY(live.findChild<QPushButton*>(QStringLiteral("btnZoomInc"))->isEnabled());
        QVERIFY(!live.findChild<QStackedWidget*>(QStringLiteral("FunWidget"))->isEnabled());
    }

    // The mouse button keeps its state for an idle window and follows the mouse mode of a live one.
    void mouseButton()
    {
        QSignalSpy clicked(panel.get(), &CPTZwnd::sig_btnMouse);
        Button("btnMouse")->click();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(Button("btnMouse")->isChecked());
        LiveWindow(kPage, 4, 0, 0, false);
        panel->SetCurrentWnd(4);
        QVERIFY(Button("btnMouse")->isChecked());
        LiveWindow(kPage, 5, dev, 1, true, 1);
        panel->ToggleMouseBtn();
        panel->SetCurrentWnd(5);
        QVERIFY(Button("btnMouse")->isChecked());
        LiveWindow(kPage, 5, dev, 1, true, 0);
        panel->SetCurrentWnd(5);
        QVERIFY(!Button("btnMouse")->isChecked());
    }

    // The stored running function of the channel comes back when its window becomes active.
    void statusRestored_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("checked");
        QTest::newRow("scan") << 1 << "btnScanstart";
        QTest::newRow("pattern") << 2 << "btnPattenstart";
        QTest::newRow("cruise") << 3 << "btnTourstart";
        QTest::newRow("nothing") << 0 << "";
    }
    void statusRestored()
    {
        QFETCH(int, function);
        QFETCH(QString, checked);
        SetStatus(dev, kChannel, function, true);
        panel->SetCurrentWnd(kWindow);
        for (const char* name : {"btnScanstart", "btnPattenstart", "btnTourstart", "btnPanstart"})
            QCOMPARE(Button(name)->isChecked(), checked == QLatin1String(name));
        QVERIFY(Button("btnOpenAux")->isChecked());
    }

    // Pan running: restoring a window marks the pad's centre part, an answer the pan page's button.
    void panRunning()
    {
        SetStatus(dev, kChannel, 4);
        panel->SetCurrentWnd(kWindow);
        CPushButton* centre = panel->findChild<CPTZButtons*>()->btnCenter;
        QVERIFY(centre->isChecked());
        QVERIFY(!Button("btnPanstart")->isChecked());
        Inner_Msg_t request = ZeroMsg();
        request.id = MSG_PTZ_CONTROL;
        request.param[0] = kChannel;
        request.param[1] = 40;
        request.param[6] = dev;
        window->AnswerPtz(request, 0);
        QVERIFY(Button("btnPanstart")->isChecked());
    }

    // An answer to a function command shows the stored function of the active window's channel and
    // unlocks the list when nothing runs; an answer about a channel this page does not show leaves
    // the toggles alone.
    void answersFollowTheActiveChannel()
    {
        ShowFunctions(3);
        Button("btnScanstart")->click(); // checked: list locked
        QVERIFY(!Child<QComboBox>("comFunlist")->isEnabled());
        Inner_Msg_t other = ZeroMsg();
        other.id = MSG_PTZ_CONTROL;
        other.param[0] = kChannel + 1;
        other.param[1] = 45;
        other.param[6] = dev;
        window->AnswerPtz(other, 0);
        QVERIFY(Button("btnScanstart")->isChecked());
        SetStatus(dev, kChannel, 0);
        Inner_Msg_t stop = other;
        stop.param[0] = kChannel;
        window->AnswerPtz(stop, 0);
        QVERIFY(!Button("btnScanstart")->isChecked());
        QVERIFY(Child<QComboBox>("comFunlist")->isEnabled());
    }

    // Leaving a window whose camera scans or cruises for one whose camera does not: the inputs that
    // the running function locked are usable again and the tool tips offer the start.
    void switchingWindowsUnlocks()
    {
        SetStatus(dev, kChannel, 1);
        ShowFunctions(3);
        panel->SetCurrentWnd(kWindow);
        QVERIFY(Button("btnScanstart")->isChecked());
        QVERIFY(!Child<QComboBox>("comFunlist")->isEnabled());
        QVERIFY(!Button("btnScanleft")->isEnabled());
        QCOMPARE(Button("btnScanstart")->toolTip(), Translate("LiveView.Scan stop"));
        LiveWindow(kPage, 5, dev, kChannel + 1);
        panel->SetCurrentWnd(5);
        QVERIFY(!Button("btnScanstart")->isChecked());
        QVERIFY(Child<QComboBox>("comFunlist")->isEnabled());
        QVERIFY(Button("btnScanleft")->isEnabled() && Button("btnScanright")->isEnabled());
        QCOMPARE(Button("btnScanstart")->toolTip(), Translate("LiveView.Scan start"));
        QVERIFY(frame->posted.empty());
    }

    // Save with an empty name on preset 5: the item reads "5 ", request 253 carries the number as
    // the name, preset 5, dwell value 10 and the slider's speed; edit mode ends.
    void presetSave()
    {
        ShowFunctions(0);
        auto* list = Child<QComboBox>("comPrewset");
        list->setCurrentIndex(4);
        QCOMPARE(CAppContext::GetInstance()->nPtzParam[0].load(), 5);
        Child<QSlider>("StepSlider")->setValue(6);
        Button("btnPrewsetSet")->click();
        QVERIFY(Child<QLineEdit>("linePrewset")->isVisible());
        QVERIFY(!list->isVisible());
        Button("btnPrewsetSave")->click();
        QCOMPARE(list->itemText(4), QStringLiteral("5 "));
        const auto saves = frame->Posted(MSG_PTZ_SET_PRESET);
        QCOMPARE(int(saves.size()), 1);
        const Inner_Msg_t& m = saves[0];
        QCOMPARE(QByteArray(m.text1), QByteArray("5"));
        QCOMPARE(int(m.param[7]), 5);
        QCOMPARE(int(m.param[2]), 10);
        QCOMPARE(int(m.param[1]), 6);
        QCOMPARE(int(m.param[0]), kChannel);
        QCOMPARE(int(m.param[6]), dev);
        QCOMPARE(m.context, kWindow);
        QVERIFY(list->isVisible());
        QVERIFY(!Child<QLineEdit>("linePrewset")->isVisible());
    }

    // Set on a named item fills the name line (later blanks kept); delete shows the plain number and
    // posts the name line's text.
    void presetSetAndDelete()
    {
        ShowFunctions(0);
        auto* list = Child<QComboBox>("comPrewset");
        list->setItemText(11, QStringLiteral("12 Door Left"));
        list->setCurrentIndex(11);
        Button("btnPrewsetSet")->click();
        QCOMPARE(Child<QLineEdit>("linePrewset")->text(), QStringLiteral("Door Left"));
        Button("btnPrewsetBack")->click();
        QVERIFY(frame->posted.empty());

        list->setItemText(4, QStringLiteral("5 Gate"));
        list->setCurrentIndex(4);
        Button("btnPrewsetSet")->click();
        Button("btnPrewsetDelete")->click();
        QCOMPARE(list->itemText(4), QStringLiteral("5"));
        const auto deletes = frame->Posted(MSG_PTZ_DEL_PRESET);
        QCOMPARE(int(deletes.size()), 1);
        QCOMPARE(int(deletes[0].param[7]), 5);
        QCOMPARE(QByteArray(deletes[0].text1), QByteArray("Gate"));
    }

    // A refused save puts the item's old text back; an accepted one keeps the new name. A name longer
    // than a preset keeps is cut at a character boundary in the list and in the request.
    void refusedSaveRestoresText()
    {
        ShowFunctions(0);
        auto* list = Child<QComboBox>("comPrewset");
        list->setItemText(2, QStringLiteral("3 Gate"));
        list->setCurrentIndex(2);
        Button("btnPrewsetSet")->click();
        Child<QLineEdit>("linePrewset")->setText(QStringLiteral("Yard"));
        Button("btnPrewsetSave")->click();
        QCOMPARE(list->itemText(2), QStringLiteral("3 Yard"));
        window->AnswerPtz(frame->Posted(MSG_PTZ_SET_PRESET).back(), -1);
        QCOMPARE(list->itemText(2), QStringLiteral("3 Gate"));

        Button("btnPrewsetSet")->click();
        const QString longName = QString(30, QLatin1Char('x')) + QChar(0x95E8);
        Child<QLineEdit>("linePrewset")->setText(longName);
        Button("btnPrewsetSave")->click();
        const Inner_Msg_t save = frame->Posted(MSG_PTZ_SET_PRESET).back();
        QCOMPARE(QByteArray(save.text1), QByteArray(30, 'x'));
        window->AnswerPtz(save, 0);
        QCOMPARE(list->itemText(2), QStringLiteral("3 ") + QString(30, QLatin1Char('x')));
    }

    // Save or delete while the active window plays nothing: the item changes, nothing is posted.
    void presetWithoutVideo()
    {
        LiveWindow(kPage, kWindow, 0, 0, false);
        ShowFunctions(0);
        Child<QComboBox>("comPrewset")->setCurrentIndex(1);
        Button("btnPrewsetSet")->click();
        Child<QLineEdit>("linePrewset")->setText(QStringLiteral("Door"));
        Button("btnPrewsetSave")->click();
        QCOMPARE(Child<QComboBox>("comPrewset")->itemText(1), QStringLiteral("2 Door"));
        QVERIFY(frame->posted.empty());
    }

    // The answers to the preset requests write the stored names of a family-2 channel.
    void presetNamesFromTheStore()
    {
        SetFamily(dev, 2);
        auto* list = Child<QComboBox>("comPrewset");
        list->setItemText(8, QStringLiteral("9 Old"));
        PTZ_PRESET_BLOCK block{};
        block.nCount = 1;
        block.presets[0].byPresetNo = 4;
        std::strcpy(block.presets[0].szName, "Porch");
        CDataManager::GetInstance()->SetPtzPresets(PtzKey(dev, kChannel), block);
        Inner_Msg_t request = ZeroMsg();
        request.id = MSG_PTZ_GET_PRESETS;
        request.param[0] = kChannel;
        request.param[6] = dev;
        window->AnswerPtz(request, 0);
        QCOMPARE(list->itemText(3), QStringLiteral("4 Porch"));
        QCOMPARE(list->itemText(8), QStringLiteral("9"));
    }

    // The preset list follows the active window: its channel's stored names show and none of the
    // channel shown before stay; the list of a family-2 channel never read is asked for once while
    // the read is out, again after a failed read, and its names show when the read succeeds. An
    // idle window shows plain numbers.
    void presetListFollowsTheWindow()
    {
        SetFamily(dev, 2);
        auto* list = Child<QComboBox>("comPrewset");
        PTZ_PRESET_BLOCK block{};
        block.nCount = 1;
        block.presets[0].byPresetNo = 4;
        std::strcpy(block.presets[0].szName, "Porch");
        CDataManager::GetInstance()->SetPtzPresets(PtzKey(dev, kChannel), block);
        panel->SetCurrentWnd(kWindow);
        QCOMPARE(list->itemText(3), QStringLiteral("4 Porch"));
        QVERIFY(frame->posted.empty());

        LiveWindow(kPage, 5, dev, kChannel + 1);
        panel->SetCurrentWnd(5);
        QCOMPARE(list->itemText(3), QStringLiteral("4"));
        QCOMPARE(int(frame->Posted(MSG_PTZ_GET_PRESETS).size()), 1);
        const Inner_Msg_t read = frame->Posted(MSG_PTZ_GET_PRESETS).front();
        QCOMPARE(int(read.param[0]), kChannel + 1);
        QCOMPARE(int(read.param[6]), dev);
        panel->SetCurrentWnd(5); // e.g. the window's title changed
        QCOMPARE(int(frame->Posted(MSG_PTZ_GET_PRESETS).size()), 1);
        window->AnswerPtz(read, -1);
        panel->SetCurrentWnd(5);
        QCOMPARE(int(frame->Posted(MSG_PTZ_GET_PRESETS).size()), 2);

        block.presets[0].byPresetNo = 2;
        std::strcpy(block.presets[0].szName, "Gate");
        CDataManager::GetInstance()->SetPtzPresets(PtzKey(dev, kChannel + 1), block);
        window->AnswerPtz(frame->Posted(MSG_PTZ_GET_PRESETS).back(), 0);
        QCOMPARE(list->itemText(1), QStringLiteral("2 Gate"));
        panel->SetCurrentWnd(5);
        QCOMPARE(int(frame->Posted(MSG_PTZ_GET_PRESETS).size()), 2);

        LiveWindow(kPage, 6, 0, 0, false);
        panel->SetCurrentWnd(6);
        QCOMPARE(list->itemText(1), QStringLiteral("2"));
    }

    // Scan limits: no right limit before a left one; the left one stays while the right one is set.
    void scanLimits()
    {
        ShowFunctions(3);
        Button("btnScanright")->click();
        QVERIFY(!Button("btnScanright")->isChecked());
        QVERIFY(frame->posted.empty());
        Button("btnScanleft")->click();
        Button("btnScanright")->click();
        QCOMPARE(int(frame->Posted(MSG_PTZ_CONTROL).size()), 2);
        QCOMPARE(int(frame->posted[0].param[1]), 42);
        QCOMPARE(int(frame->posted[1].param[1]), 43);
        Button("btnScanleft")->click();
        QVERIFY(Button("btnScanleft")->isChecked());
        QCOMPARE(int(frame->posted.size()), 2);
    }

    // Toggles lock the list and their inputs; unchecking sends the stop and unlocks them.
    void togglesLock()
    {
        ShowFunctions(1);
        Button("btnTourstart")->click();
        QVERIFY(!Child<QComboBox>("comFunlist")->isEnabled());
        QVERIFY(!Child<QComboBox>("comTour")->isEnabled());
        QCOMPARE(Button("btnTourstart")->toolTip(), Translate("LiveView.stop"));
        Button("btnTourstart")->click();
        QCOMPARE(int(Last().param[8]), 1);
        QVERIFY(Child<QComboBox>("comFunlist")->isEnabled());
        ShowFunctions(2);
        Button("btnPanstart")->click();
        QCOMPARE(Button("btnPanstart")->toolTip(), Translate("LiveView.Pan stop"));
        Button("btnPanstart")->click();
        const auto pans = frame->Posted(MSG_PTZ_CONTROL);
        QCOMPARE(int(pans.back().param[1]), 40); // both states send 40
    }

    // Aux: without a number a notice, nothing sent and the button not left on; the notice frees
    // itself when closed. With a number: on and off.
    void aux()
    {
        ShowFunctions(5);
        Button("btnOpenAux")->click();
        QVERIFY(frame->posted.empty());
        QVERIFY(!Button("btnOpenAux")->isChecked());
        CInformation* notice = VisibleNotice();
        QVERIFY(notice);
        QPointer<CInformation> guard(notice);
        notice->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        QTRY_VERIFY(guard.isNull());

        Child<QLineEdit>("lineAuxOrder")->setText(QStringLiteral("3"));
        QCOMPARE(CAppContext::GetInstance()->nPtzParam[2].load(), 3);
        Button("btnOpenAux")->click();
        QCOMPARE(int(Last().param[1]), 53);
        QCOMPARE(int(Last().param[2]), 3);
        QVERIFY(!Child<QLineEdit>("lineAuxOrder")->isEnabled());
        Button("btnOpenAux")->click();
        QCOMPARE(int(Last().param[1]), 54);
    }

    // The editor's OK renames cruise 3: its item shows "3 Gate"; starting the cruise sends 14 for 3.
    void cruiseNames()
    {
        ShowFunctions(1);
        CToollistdialog* editor = panel->CruiseEditor();
        editor->SetCurrentTour(2);
        editor->SetTourName(QStringLiteral("Gate"));
        LiveWindow(kPage, kWindow, 0, 0, false); // OK then posts nothing
        editor->btnOk_click();
        auto* tours = Child<QComboBox>("comTour");
        QCOMPARE(tours->currentIndex(), 2);
        QCOMPARE(tours->itemText(2), QStringLiteral("3 Gate"));
        QCOMPARE(CAppContext::GetInstance()->nPtzParam[1].load(), 3);
        // Switching the editor's cruise hands it that cruise's name.
        editor->SetCurrentTour(0);
        QCOMPARE(editor->TourName(), QString());
        editor->SetCurrentTour(2);
        QCOMPARE(editor->TourName(), QStringLiteral("Gate"));
        LiveWindow(kPage, kWindow, dev, kChannel);
        Button("btnTourstart")->click();
        QCOMPARE(int(Last().param[1]), 14);
        QCOMPARE(int(Last().param[2]), 3);
    }

    // The cruise editor does not open without live video; the answers to cruise reads reach it.
    void cruiseEditorFromThePanel()
    {
        LiveWindow(kPage, kWindow, 0, 0, false);
        ShowFunctions(1);
        Button("btnTourCruise")->click(); // would block in exec() if it opened
        QVERIFY(!panel->CruiseEditor()->isVisible());
        QVERIFY(frame->posted.empty());

        LiveWindow(kPage, kWindow, dev, kChannel);
        PTZ_CRUISE_POINT point{};
        point.wCruiseNo = 1;
        point.point.byPresetNo = 9;
        point.point.byDwell = 30;
        CDataManager::GetInstance()->AddCruisePoint(PtzKey(dev, kChannel), point);
        Inner_Msg_t read = ZeroMsg();
        read.id = MSG_PTZ_GET_CRUISES;
        read.param[0] = kChannel;
        read.param[6] = dev;
        read.context = kWindow;
        window->AnswerPtz(read, 0);
        QCOMPARE(panel->CruiseEditor()->GetTourTable(1)->item(0, 0)->text(), QStringLiteral("9"));
    }
};

QTEST_MAIN(TstPtzPanel)
#include "tst_ptzpanel.moc"
