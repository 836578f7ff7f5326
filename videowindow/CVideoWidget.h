#pragma once
// A numbered pane of a CPaneron: holds one surface (QSubWidget with its render label), keeps the pane's
// texts and toggle states (local record 1, audio 4, zoom 5), turns the surface's mouse signals into pane
// signals carrying the pane number, and shows or hides the CPaneron's floating title bar as the mouse
// enters or leaves. The four kinds, one per _WND_TYPE, differ in a line or two each and are declared
// here with the base.
//
// Threads: GUI thread. The parent must be the CPaneron; the pane number never changes.
#include "PaneronExport.h"
#include "PaneronTypes.h"

#include <QFrame>
#include <QTreeWidgetItem>

class CPaneron;
class QMyLabel;
class QSubWidget;

class QVBoxLayout;

class PANERON_EXPORT CVideoWidget : public QFrame {
    Q_OBJECT
public:
    CVideoWidget(CPaneron* parent, int number);

    int Number() const { return m_number; }
    _WND_TYPE Kind() const { return m_kind; }
    void SetKind(_WND_TYPE kind) { m_kind = kind; }

    virtual void SetActive(bool on);
    bool IsActive() const { return m_active; }
    virtual QString GetSpeedInfo() const { return m_speed; }
    QString Title() const { return m_title; }
    QString CombinedTitle() const { return m_combined; }

    void SetBtnCheck(Btn_type_EX button, bool checked);
    // Button 1, 4 or 5: inverts its toggle and sets the title bar's button; others: nothing.
    void ToggleBtn(Btn_type_EX button);
    bool btncheck(Btn_type_EX button) const;
    void EmitResetWnd();
    void EmitWndMesInfo(WndMessage_type type, int param, const QString& text);
    void SetFunction(int mode);
    int Function() const;
    void SetMouseMsg(bool on);
    bool IsMouseMsg() const;
    void SetScaseType(WndScase mode);
    WndScase GetScaseType() const;
    void GetVideoSize(int& width, int& height) const;
    void SetVideoSize(int width, int height);
    bool surfaceUpdatesEnabled() const;
    void setSurfaceUpdatesEnabled(bool on);
    void SetOverlayText(const QString& text);
    // Overlay text: count, a blank and the text of "channels".
    void setTour(int count);
    void SetCursorType(int code);
    QMyLabel* GetSurfaceLabel() const;
    QSubWidget* Surface() const { return m_surface; }
    // Emits sig_hideTit when the cursor (in the parent's coordinates) is outside the pane.
    void HideTitleIfLeft();
    // Shows the title bar over this pane when the pane is shown, the cursor is on it and the bar is
    // wanted (a resize, or the first picture, under a pointer that did not move).
    void ShowTitleIfPointed();
    // The title bar may show over this pane (false for tour panes).
    bool TitleAllowed() const { return m_titleAllowed; }

signals:
    void sig_activWnd(int nWndIndex);
    void sig_OnMouseRightBtnClick(int nWndIndex);
    void sig_OnBtnClick(int nWndIndex, Btn_type_EX btnType);
    void sig_dbWndclick(int nWndIndex, int nParam);
    void sig_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);
    void sig_sendPtzCommand(int nWndIndex, int nCommand, int nType);
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void sig_hideTit();

public slots:
    void slot_wndBtnClick(Btn_type_EX btnType);
    void slot_onMousePress(QSubWidget* surface);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget(int, int nParam);
    void slot_sendPtzCommand(int nCommand, int nType);
    void slot_RectanglePoint(QPoint start, QPoint cur);
    void slot_SendClose();
    void btnRemoteControlClick();
    void slot_hideTit();
    void slot_onStopClick();
    virtual void slot_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Whether the title bar shows over this pane now: allowed, and either the pane shows video (a
    // picture, or the program draws into it with repainting off) or it is an alarm pane.
    bool TitleWanted() const;
    bool CursorInside() const;

    CPaneron* m_paneron;
    QVBoxLayout* m_layout = nullptr;
    QSubWidget* m_surface = nullptr;
    int m_number;
    bool m_active = false;
    QString m_speed;
    QString m_title;
    QString m_subtitle;
    _WND_TYPE m_kind = WND_TYPE_LIVE;
    bool m_titleAllowed = true;
    QString m_combined;
    bool m_zoom = false;
    bool m_record = false;
    bool m_audio = false;
};

// Live view panes.
class PANERON_EXPORT CMonitorWidget : public CVideoWidget {
    Q_OBJECT
public:
    using CVideoWidget::CVideoWidget;
};

// Alarm video panes: the title bar also shows over idle panes; its close button stops the pane.
class PANERON_EXPORT CAlarmWidget : public CVideoWidget {
    Q_OBJECT
public:
    using CVideoWidget::CVideoWidget;
};

// Playback panes: a speed text ("1X" at first) from the play speed (1024 = normal).
class PANERON_EXPORT CPlaybackWidget : public CVideoWidget {
    Q_OBJECT
public:
    CPlaybackWidget(CPaneron* parent, int number);
    // "1/8X" ... "8X" for 128 ... 8192, "1X" for 0; empty for any other speed.
    static QString SpeedText(int speed);

signals:
    void sig_sliderMoved(int nValue);

public slots:
    void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) override;
    void slot_configClicked();
};

// Tour panes: no title bar; the label accepts tour drags and writes its overlay in white.
class PANERON_EXPORT CTourWidget : public CVideoWidget {
    Q_OBJECT
public:
    CTourWidget(CPaneron* parent, int number);
};
