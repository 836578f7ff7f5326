#pragma once
// A pane's surface: a frame that fills the pane and holds the render label (QMyLabel), fits the label
// to the chosen aspect ratio, and reads the mouse on the label: mouse PTZ in eight directions and the
// wheel zoom, rectangle selection, and the remote-mouse mode. Everything it sees leaves as signals to
// its pane and, partly, straight to the CPaneron.
//
// Threads: GUI thread.
#include "PaneronExport.h"
#include "PaneronTypes.h"

#include <QFrame>
#include <QPoint>
#include <QTreeWidgetItem>

class QMyLabel;

class PANERON_EXPORT QSubWidget : public QFrame {
    Q_OBJECT
public:
    QSubWidget(QWidget* parent, int number);

    // 0 or -1 none, 1 mouse PTZ, 2 rectangle selection; other values change nothing.
    void SetFunction(int mode);
    bool IsPtzMode() const { return m_ptz; }
    bool IsSelectMode() const { return m_select; }
    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }
    void SetMouseMsg(bool on) { m_mouseMsg = on; }
    bool IsMouseMsg() const { return m_mouseMsg; }
    void SetScaseType(WndScase mode);
    WndScase GetScaseType() const { return m_scase; }
    void GetVideoSize(int& width, int& height) const;
    // Takes over another pane's remembered video size (ExchangeDisplay) and refits in mode 0.
    void SetVideoSize(int width, int height);
    void SetOverlayText(const QString& text);
    // The label's cursor: 0..8 the PTZ pictures, 11 the drag picture, 12 the pointing hand, else the
    // arrow. The code is kept as the sector under the cursor.
    void SetCursorType(int code);
    int CursorType() const { return m_sector; }
    // Mouse function none, overlay text empty, the last picture dropped, repaint.
    void Reset();
    QMyLabel* GetLabel() const { return m_label; }
    int GetNumber() const { return m_number; }
    // The program's repaint switch of the pane (on while no stream feeds it, off while one does). The
    // label paints the stream's pictures itself, so the switch is only kept: switching Qt's painting
    // of the label off would stop every picture from reaching the screen.
    bool updatesEnabled() const { return m_refresh; }
    void setUpdatesEnabled(bool on) { m_refresh = on; }
    void MarkTourLabel();

    // The PTZ sector of an offset from the label's centre (1 up ... 8 right-down; never 0).
    static int SectorOf(int dx, int dy);

signals:
    void action(QSubWidget* surface);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int number, int selecting);
    void ExchangeDisplay(int, int);
    void sig_sendPtzCommand(int nCommand, int nType);
    void sig_RectanglePoint(int number, QPoint start, QPoint cur);
    void sig_selectRegion(int number, QPoint start, QPoint end);
    void sig_mouseRelease();
    void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);
    void sig_DragEvent(QTreeWidgetItem* item, int number);

public slots:
    void slot_DragEvent(QTreeWidgetItem* item);
    void slot_VideoResize(int width, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void FitLabel();
    void SetHalves(const QSize& size);
    void LabelMouseMove(const QPoint& pos);
    void LabelWheel(int delta);

    int m_ratioHeight = 0;
    int m_ratioWidth = 0;
    int m_videoHeight = 0;
    int m_videoWidth = 0;
    WndScase m_scase = SCASE_FILL;
    int m_selectTimer = 0;
    int m_number;
    bool m_ptz = false;
    bool m_select = false;
    bool m_leftHeld = false;
    bool m_mouseMsg = false;
    int m_halfWidth = 0;
    int m_halfHeight = 0;
    int m_deadX = 0;
    int m_deadY = 0;
    bool m_active = false;
    int m_sector = 0;
    int m_command = 0;
    QPoint m_current;
    QPoint m_start;
    QMyLabel* m_label = nullptr;
    bool m_refresh = true;
    int m_wheelTimer = 0;
    qint64 m_lastWheel = 0;
    int m_wheelCommand = 0;
};
