// The playback tool bar's wiring: which signal each button gives, the states the split window
// mirrors onto it, the progress and volume sliders, the view switch and the tool tips.
#include <QApplication>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "CLinSliderWidget.h"
#include "CPictureIcon.h"
#include "CPlaybackSliderWidget.h"
#include "CPlaybackToolBar.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "CVideoPicButton.h"
#include "SkinTree.h"

// Checks the playback tool bar's signals, states and sliders by clicking its buttons and emitting
// its inner widgets' signals.
class TstPlaybackToolBar : public QObject {
    Q_OBJECT
private:
    // Built before the bar and destroyed after it, since the buttons' pictures come from the skin.
    SkinTree m_tree{2};
    // A fresh bar for every test, so check and enable states never carry over.
    std::unique_ptr<CPlaybackToolBar> m_bar;
    QToolButton* Button(const char* name) const
    {
        return m_bar->findChild<QToolButton*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        m_bar = std::make_unique<CPlaybackToolBar>();
        m_bar->resize(850, CPlaybackToolBar::kHeight);
        m_bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
    }
    void cleanup() { m_bar.reset(); }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type"); // -1: full screen instead
        // Object name and the Btn_type_EX value its click must emit; -1 marks the full-screen
        // button, which emits wndfullScreen instead.
        const QList<std::pair<const char*, int>> rows = {
            {"m_downloadBtn", 23}, {"m_openBtn", 12}, {"m_screenshotBtn", 3}, {"m_saveBtn", 1},
            {"m_slowBtn", 15},     {"m_playBtn", 13}, {"m_stopBtn", 0},       {"m_quickBtn", 14},
            {"m_audioBtn", 4},     {"m_btn1", 18},    {"m_btn4", 19},         {"m_btn6", 20},
            {"m_btn8", 21},        {"m_btn9", 22},    {"btnPVplayer", -1}};
        for (const auto& [name, type] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << type;
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QToolButton* b = m_bar->findChild<QToolButton*>(name);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        // Buttons show pictures only, no text.
        QVERIFY(b->text().isEmpty());
        QSignalSpy clicked(m_bar.get(), &CPlaybackToolBar::wndBtnClicked);
        QSignalSpy full(m_bar.get(), &CPlaybackToolBar::wndfullScreen);
        QTest::mouseClick(b, Qt::LeftButton);
        if (type < 0) {
            QCOMPARE(full.count(), 1);
            QCOMPARE(clicked.count(), 0);
        } else {
            QCOMPARE(full.count(), 0);
            QCOMPARE(clicked.count(), 1);
            // The button type travels as the signal's first argument and is read back through
            // QVariant.
            QCOMPARE(int(clicked.at(0).at(0).value<Btn_type_EX>()), type);
        }
    }

    void checkableButtonsToggle_data()
    {
        QTest::addColumn<QString>("name");
        // The checkable buttons: each click toggles, so two clicks bring them back to unchecked.
        QTest::newRow("play") << "m_playBtn";
        QTest::newRow("record") << "m_saveBtn";
        QTest::newRow("audio") << "m_audioBtn";
    }
    void checkableButtonsToggle()
    {
        QFETCH(QString, name);
        QToolButton* b = m_bar->findChild<QToolButton*>(name);
        QVERIFY(!b->isChecked());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(b->isChecked());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!b->isChecked());
    }

    // The timer line shows by default and view 2 swaps in the file progress row; the type button,
    // hidden on screen, toggles between views 0 and 1 and signals type 17.
    void viewTypeChoosesTheProgressRow()
    {
        const PlaybackToolBarUi& ui = m_bar->ui();
        QVERIFY(ui.m_timerTypeWidget->isVisible());
        QVERIFY(!ui.m_fileTypeWidget->isVisible());
        QVERIFY(!ui.m_typeBtn->isVisible());
        m_bar->ChangePlaybackViewType(2);
        QVERIFY(!ui.m_timerTypeWidget->isVisible());
        QVERIFY(ui.m_fileTypeWidget->isVisible());
        m_bar->ChangePlaybackViewType(0);
        QSignalSpy clicked(m_bar.get(), &CPlaybackToolBar::wndBtnClicked);
        ui.m_typeBtn->click(); // hidden, but it still switches when pressed in code
        QCOMPARE(m_bar->viewType(), 1);
        QVERIFY(ui.m_timerTypeWidget->isVisible());
        QCOMPARE(int(clicked.at(0).at(0).value<Btn_type_EX>()), 17);
        ui.m_typeBtn->click();
        QCOMPARE(m_bar->viewType(), 0);
    }

    void progressSliderReportsOnRelease()
    {
        // View 2 shows the file progress slider.
        m_bar->ChangePlaybackViewType(2);
        CLinSliderWidget* progress = m_bar->ui().m_fileTypeWidget;
        QSignalSpy pose(m_bar.get(), &CPlaybackToolBar::playposeChanged);
        m_bar->SetProgressValue(120);
        QCOMPARE(progress->value(), 120);
        // The pressed signal is emitted directly to stand for the user holding the handle: the
        // player's reports are then ignored until release, which reports the held value once.
        emit progress->slider()->sliderPressed();
        progress->setValue(500);
        m_bar->SetProgressValue(300); // the player's report while the user holds it
        QCOMPARE(progress->value(), 500);
        emit progress->slider()->sliderReleased();
        QCOMPARE(pose.count(), 1);
        QCOMPARE(pose.at(0).at(0).toInt(), 500);
        m_bar->SetProgressValue(300);
        QCOMPARE(progress->value(), 300);
    }

    void volumeReportsAndShowsItsValue()
    {
        QSlider* volume = m_bar->ui().m_audioSlider;
        // Volume runs 1 to 10 without tracking, so it reports each set value, not every drag step.
        QCOMPARE(volume->minimum(), 1);
        QCOMPARE(volume->maximum(), 10);
        QVERIFY(!volume->hasTracking());
        m_bar->SetVoiceValue(3);
        // The spy is made after SetVoiceValue, so only the user's change to 7 is counted; the tool
        // tip shows the new value.
        QSignalSpy voice(m_bar.get(), &CPlaybackToolBar::voiceChanged);
        volume->setValue(7);
        QCOMPARE(voice.count(), 1);
        QCOMPARE(voice.at(0).at(0).toInt(), 7);
        QCOMPARE(volume->toolTip(), QStringLiteral("7"));
    }

    // Disabling resets the play state: checks cleared, progress 0, the whole day selected and the
    // day's colours back to no-record grey.
    void disablingClearsThePlayState()
    {
        const PlaybackToolBarUi& ui = m_bar->ui();
        ui.m_playBtn->setChecked(true);
        ui.m_saveBtn->setChecked(true);
        ui.m_audioBtn->setChecked(true);
        m_bar->SetProgressValue(700);
        short h = 5, m = 6, s = 7;
        m_bar->SetTimerSliderPose(&h, &m, &s);
        // A full day of opaque red, so the grey read back below can only come from the reset.
        std::vector<unsigned> red(86400, 0xffff0000u);
        m_bar->SetTimerPeriod(red.data());

        m_bar->SetToolBtnEnable(false, false);
        QVERIFY(!ui.m_playBtn->isChecked());
        QVERIFY(!ui.m_saveBtn->isChecked());
        QVERIFY(!ui.m_audioBtn->isChecked());
        QCOMPARE(ui.m_fileTypeWidget->value(), 0);
        short eh, em, es;
        m_bar->GetSelectedTime(&h, &m, &s, &eh, &em, &es);
        QCOMPARE((QList<short>{h, m, s, eh, em, es}), (QList<short>{0, 0, 0, 23, 59, 59}));
        CTimerLine* line = ui.m_timerTypeWidget->scale()->line();
        QCOMPARE(QColor(line->grab(QRect(100, 0, 1, 1)).toImage().pixel(0, 0)), QColor(128, 128, 128));
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ui.m_playBtn, ui.m_stopBtn, ui.m_quickBtn, ui.m_slowBtn, ui.m_saveBtn, ui.m_screenshotBtn,
                 ui.m_audioBtn, ui.m_audioSlider, ui.m_fileTypeWidget})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Opening, downloading, split buttons and full screen stay usable while playback controls
        // are off.
        for (QWidget* w : std::initializer_list<QWidget*>{ui.m_openBtn, ui.m_downloadBtn, ui.m_btn1,
                                                          ui.m_btn9, ui.btnPVplayer})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

        // Both flags true turn the playback controls back on.
        m_bar->SetToolBtnEnable(true, true);
        QVERIFY(ui.m_playBtn->isEnabled() && ui.m_audioBtn->isEnabled() && ui.m_fileTypeWidget->isEnabled());
    }

    void mirroredStates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        // Record: any non-zero state checks, 0 unchecks, -1 disables; play is checked only by 1;
        // audio ignores -1; other types leave their buttons alone.
        QTest::newRow("record on") << 1 << 1 << "m_saveBtn" << true << true;
        QTest::newRow("record any non-zero") << 1 << 5 << "m_saveBtn" << true << true;
        QTest::newRow("record off") << 1 << 0 << "m_saveBtn" << false << true;
        QTest::newRow("record disabled") << 1 << -1 << "m_saveBtn" << false << false;
        QTest::newRow("play on") << 13 << 1 << "m_playBtn" << true << true;
        QTest::newRow("play 2 ignored") << 13 << 2 << "m_playBtn" << false << true;
        QTest::newRow("audio on") << 4 << 1 << "m_audioBtn" << true << true;
        QTest::newRow("audio -1 ignored") << 4 << -1 << "m_audioBtn" << false << true;
        QTest::newRow("other type") << 3 << 1 << "m_screenshotBtn" << false << true;
    }
    void mirroredStates()
    {
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        m_bar->SetWndBtnState(type, state);
        QToolButton* b = m_bar->findChild<QToolButton*>(name);
        QCOMPARE(b->isChecked(), checked);
        QCOMPARE(b->isEnabled(), enabled);
    }

    void toolTips()
    {
        // The speed text returned here is appended to the quick and slow tool tips.
        m_bar->SetSpeedTextSource([] { return QStringLiteral(" x2"); });
        // The tips follow the buttons' state, so each is read from QToolTip between an Enter and a
        // Leave sent to the button.
        const auto hover = [](QWidget* w) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(w, &enter);
            const QString text = QToolTip::text();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
            return text;
        };
        const PlaybackToolBarUi& ui = m_bar->ui();
        QCOMPARE(hover(ui.m_playBtn), QStringLiteral("Paneron.Play"));
        ui.m_playBtn->setChecked(true);
        QCOMPARE(hover(ui.m_playBtn), QStringLiteral("Paneron.Pause"));
        QCOMPARE(hover(ui.m_quickBtn), QStringLiteral("Paneron.Quick x2"));
        QCOMPARE(hover(ui.m_slowBtn), QStringLiteral("Paneron.Slow x2"));
        QCOMPARE(hover(ui.m_stopBtn), QStringLiteral("Paneron.Stop"));
        // Download and full screen keep fixed tips in their toolTip property.
        QCOMPARE(ui.m_downloadBtn->toolTip(), QStringLiteral("Paneron.download"));
        QCOMPARE(ui.btnPVplayer->toolTip(), QStringLiteral("Paneron.full Screen"));
    }

    void timeLineReleaseReachesTheBar()
    {
        QSignalSpy moved(m_bar.get(), &CPlaybackToolBar::sig_TimerSliderMoved);
        QSignalSpy db(m_bar.get(), &CPlaybackToolBar::sig_TimerSliderDbClicked);
        CPlaybackSliderWidget* line = m_bar->ui().m_timerTypeWidget;
        // The scale's signals are emitted directly; the bar relays the release as
        // sig_TimerSliderMoved and the double-click as sig_TimerSliderDbClicked.
        emit line->scale()->sig_SliderReleased(3600);
        emit line->scale()->sig_MouseDbCLick(7200);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(db.count(), 1);
        short h, m, s, eh, em, es;
        m_bar->GetSelectedTime(&h, &m, &s, &eh, &em, &es);
        // The release at 3600 s moved the selection to hour 1; the emitted double-click at 7200 s
        // left it there.
        QCOMPARE(h, short(1));
    }
};

QTEST_MAIN(TstPlaybackToolBar)
#include "tst_playbacktoolbar.moc"
