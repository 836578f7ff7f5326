#pragma once
// A short-lived notice that slides up into the bottom-right corner of the default screen, shows one
// or more lines, stays, fades out and destroys itself: five seconds after the last (re)start of its
// timers it fades for one second, at six seconds it closes and deletes itself (deleteLater). While
// the mouse is over it, it neither fades nor closes; leaving starts the count again.
//
// Callers create it with new (any parent or none), add lines, then call myShow() once. A notice that
// is never shown still deletes itself after six seconds. Two notices lie on top of each other; there
// is no stacking. GUI thread only.
//
// The stay and close timers and the two animations are reachable for tests, which drive them (emit a
// timer's timeout, set an animation's current time) instead of waiting.
#include <QRect>

#include "CTitleDialog.h"

class CAppContext;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// Where the slide runs on a screen rectangle (full or available geometry): from the bottom edge
// (only the notice's top row on the screen) up until its last row and column lie one pixel inside
// the rectangle's last row and column.
struct NoticeSlide {
    QRect start;
    QRect end;
};
NoticeSlide NoticeSlideFor(const QRect& screen, const QSize& notice);
// The screen rectangle the notice rises in: the whole screen when the main window may maximise over
// the whole screen (Config.ini System/Maxtype) and is maximised now, else the work area.
QRect NoticeArea(const QRect& fullScreen, const QRect& workArea, bool maxToScreen, bool mainMaximized);

// The folder a kind-1 line opens: its text up to, not including, the last "/" (all of it without one).
QString NoticeFolderOf(const QString& text);

class CHintDialog : public CTitleDialog {
    Q_OBJECT
public:
    static constexpr int kStayMs = 5000;  // still time before the fade starts
    static constexpr int kCloseMs = 6000; // the fade's end: closed and deleted
    static constexpr int kSlideMs = 1000;
    static constexpr int kFadeMs = 1000;

    explicit CHintDialog(QWidget* parent = nullptr);
    ~CHintDialog() override;

    // Appends a line. Kind 0 text only; 1 text and a folder button (the folder becomes the text up
    // to its last "/", a later kind-1 line replaces it); 2 text and a "No longer remind" button
    // (its click emits sig_hintbutton_click); any other kind text only.
    void addHint(const QString& text, int kind);
    // Shows the notice at its content's size and slides it in.
    void myShow();

    QString folder() const { return m_folder; }
    QTimer* stayTimer() const { return m_stayTimer; }
    QTimer* closeTimer() const { return m_closeTimer; }
    QPropertyAnimation* fadeAnimation() const { return m_fade; }
    QPropertyAnimation* slideAnimation() const { return m_slide; }

signals:
    void sig_hintbutton_click();

public slots:
    void myStay();
    void myClose();
    void filebutton_click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* m_frame = nullptr; // Hintframe
    CAppContext* m_context = nullptr;
    QTimer* m_stayTimer = nullptr;
    QTimer* m_closeTimer = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QString m_folder;
};
