#pragma once
// The floating title bar of a CPaneron: a 20-pixel strip over the pane under the mouse with the pane's
// title and the buttons remote control (11), local record (1), snapshot (3), audio (4), zoom (5) and
// close (8). A click becomes CPaneron::slot_wndBtnClick(value) on behalf of the pane that owns the bar.
// The alarm form keeps only close (which then also stops the pane, 24); the playback form hides
// recording and audio.
//
// Threads: GUI thread. The parent must be the CPaneron.
#include "PaneronExport.h"
#include "PaneronTypes.h"

#include <QWidget>

class CPaneron;
class QHBoxLayout;
class QLabel;
class QPushButton;

class PANERON_EXPORT CVideoTitleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20; // the strip at the top of the pane it covers
    explicit CVideoTitleWidget(CPaneron* parent);

    void SetAlarmForm();
    void SetPlaybackForm();
    void SetTitleText(const QString& text);
    QString TitleText() const;
    // The checked state of button 1, 4 or 5; other buttons are ignored.
    void SetBtnChecked(Btn_type_EX button, bool checked);
    bool IsBtnChecked(Btn_type_EX button) const;
    void SetRemoteVisible(bool on);
    // The button that sends value (0, 1, 3, 4, 5, 8, 11), null for others.
    QPushButton* Button(Btn_type_EX value) const;

public slots:
    void slot_wndBtnClick();
    void slot_onStopClick();

protected:
    void leaveEvent(QEvent* event) override;

private:
    CPaneron* m_paneron;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* btnRemoteControl = nullptr;
    QPushButton* btnLocalRecord = nullptr;
    QPushButton* btnsnapshot = nullptr;
    QPushButton* btnAudio = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnclose = nullptr;
};
