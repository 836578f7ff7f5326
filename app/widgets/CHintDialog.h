#pragma once
// A short-lived notice that slides up into the bottom-right corner of the default screen, shows one
// or more lines, stays, fades out and destroys itself: five seconds after the last (re)start of its
// timers it fades for one second, at six seconds it closes and deletes itself (deleteLater). While
// the mouse is over it, it neither fades nor closes; leaving starts the count again. Over it means
// the pointer as the window system has it when the time runs out, whether or not its arrival has been
// handled yet: a busy machine handles the pointer's events late, and a click made on the notice must
// find it there.
//
// Callers create it with new (any parent or none), add lines, then call myShow() once; or call
// Notify, which folds a notice into the same one still on the screen (one notice that counts, not a
// pile). A notice that is never shown still deletes itself after six seconds. Two different notices
// never lie over each other: a notice takes its place beside the ones already shown (left of them
// in the title strip, above them in the corner) and keeps it while they go. GUI thread only.
//
// Where it rests: the corner of the screen, when no window of the program lies there; else the free
// part of the main window's title strip (SetFreeBand), as one slim line with its own close button
// and its lines side by side, so that it covers no control of a page. No text is cut there: a notice
// offers the same texts and choices at every width, each visible with its own words (its verdict, its
// reasons, its "No longer remind" and folder buttons and its close button), and a notice whose texts
// and choices the strip cannot hold whole takes the corner all the same. The close button only closes
// (sig_closedByUser), in either form. A press on one of its buttons while it slides in holds the slide
// until the release, so the click lands on the button pressed. A notice never takes the keyboard
// focus or activation. In the
// corner it rises above the buttons and choosers of the program's windows that it would cover there
// (a dialog's Save and Cancel), while the screen has room above them.
//
// The stay and close timers and the two animations are reachable for tests, which drive them (emit a
// timer's timeout, set an animation's current time) instead of waiting.
#include <QRect>
#include <functional>

#include "CTitleDialog.h"

class CAppContext;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;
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

// The free part of the main window's title strip, in global coordinates; an empty rectangle when
// there is none.
using NoticeBand = std::function<QRect()>;

// Whether a rectangle (global coordinates) is free of the program's windows: no shown window but
// notices and tool tips overlaps it.
bool NoticeCornerIsFree(const QRect& rect, const QWidget* notice);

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
    // Shows the notice at its content's size and slides it in (or rests it in the title strip).
    void myShow();

    // Shows a notice of one line, or folds it into the notice of the same text and kind still on the
    // screen: that one counts it and stays its full time again. With a countText ("%1" the number),
    // a folded notice says how many it holds. Returns the notice that shows it.
    static CHintDialog* Notify(QWidget* parent, const QString& text, int kind,
                               const QString& countText = QString());
    // Where notices rest when the screen corner is covered (the main window gives its title strip's
    // free part; an empty function: nowhere but the corner).
    static void SetFreeBand(NoticeBand band);

    // How many notices this one holds (1 unless folded).
    int count() const { return m_count; }
    // The text buttons of the lines, in order (their tool tips hold their texts).
    QList<QPushButton*> textButtons() const;
    // Whether the notice rests in the title strip.
    bool inStrip() const { return m_inStrip; }
    // The tool tip of the close button, in both forms: what closing means for the caller (a load
    // warning's close closes that notice only).
    void SetCloseTip(const QString& tip);
    // The tool tip of the "No longer remind" buttons: what the answer stops, and for how long.
    void SetRemindTip(const QString& tip);

    QString folder() const { return m_folder; }
    QTimer* stayTimer() const { return m_stayTimer; }
    QTimer* closeTimer() const { return m_closeTimer; }
    QPropertyAnimation* fadeAnimation() const { return m_fade; }
    QPropertyAnimation* slideAnimation() const { return m_slide; }

signals:
    void sig_hintbutton_click();
    // The user closed the notice (its close button); not sent when its time runs out.
    void sig_closedByUser();

public slots:
    void myStay();
    void myClose();
    void filebutton_click();
    void slot_Closewindow() override;

protected:
    // A modal dialog (System Config, the task editor, a message box, a file chooser) would take the
    // notice's buttons from the operator: its close, folder and "No longer remind" would do nothing.
    // The notice's window becomes the transient of the topmost modal window when it is shown while
    // one is open, and when one opens while it shows (it is then raised above it), so that its
    // buttons answer; it stays so when the dialog closes. Shown is the moment that counts: the
    // window may exist from the notice's construction on (a parent whose children get native
    // windows), blocked before the notice could hear of it.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // Holds the slide while a button of the notice is pressed (see ShowInCorner).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Makes the notice's window the transient of the topmost modal window unless that one is already
    // its own or an ancestor's.
    void AnswerOverModal();
    // Lays the notice out as one slim line for the title strip and puts it in the band's right end;
    // false (the corner form kept) when its texts and choices do not fit the band whole.
    bool RestInBand(const QRect& band);
    // RestInBand in the rightmost part of the free band that the other notices leave and that holds
    // the notice whole; false when none does (or there is no band).
    bool RestInFreeBand();
    // The other notices on the screen (shown, not closing).
    QList<const CHintDialog*> OtherShownNotices() const;
    // Where the notice rests: the slide's end while it slides in, else its geometry.
    QRect RestingGeometry() const;
    // The slim strip form (no title, lines side by side, a close button) or the corner form.
    void SetStripForm(bool strip);
    // Shows the notice in the screen's corner, sliding in or placed at once.
    void ShowInCorner(bool slideIn);
    // The slide into the corner, above the notices resting there and above the shown buttons it
    // would cover there.
    NoticeSlide CornerSlide() const;
    // Gives the close buttons the close tip.
    void ShowCloseTip();
    // Lays the notice out again after a change of its form or texts (no cached size survives).
    void Relayout();
    // Shows the count in the first line (after a fold).
    void ShowCount();
    // Keeps the notice on the screen for its full time again.
    void RestartTimers();
    // When its time runs out (the stay or the close timer): true, and its time counted again, while
    // the pointer is on the notice; false when it may fade or close.
    bool KeptUnderPointer();

    QWidget* m_frame = nullptr; // Hintframe
    CAppContext* m_context = nullptr;
    QTimer* m_stayTimer = nullptr;
    QTimer* m_closeTimer = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QString m_folder;
    QString m_foldKey;   // kind and text of a Notify notice; empty for others
    QString m_countText; // "%1" the number
    QString m_closeTip;
    int m_count = 1;
    bool m_inStrip = false;
    bool m_closing = false;
};
