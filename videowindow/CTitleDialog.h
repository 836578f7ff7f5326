#pragma once
// The base of every dialog with a title bar: a frameless tool window that draws its own title bar
// (title text and close button), takes its look from the skin's "/dialogsheet.qss", can be dragged by
// its top 50 pixels and offers subclasses one vertical content layout.
//
// Selectors of the skin's style sheet (keep exactly): the dialog "CTitleDialog", the title bar frame
// "titlebar", the title label "labtitle", the close button "close", the content frame "background".
// The close button has no icon or text of its own: the style sheet draws it.
//
// Closing (close button, slot_Close, the window system) only hides the dialog: the close event is
// accepted and reject() is not called, so a modal exec() returns the result the dialog holds (0
// unless accept() or done() set another). Escape, accept() and reject() behave as in QDialog.
//
// Translucent dialogs show only what the style sheet paints; where the window system has no
// compositor (plain X servers such as Xvfb) a translucent window would show black where nothing is
// painted, so the dialog stays opaque there.
//
// The program and the video-window library share this one class (exported from libPaneron.so), so
// both kinds of dialog look alike and a dialog never meets two layouts of one class name.
//
// GUI thread only. The style sheet is read once, at construction.
#include "PaneronExport.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

class QVBoxLayout;

class PANERON_EXPORT CTitleDialog : public QDialog {
    Q_OBJECT
public:
    // Subclasses call it first; translucent asks for Qt::WA_TranslucentBackground (see above).
    explicit CTitleDialog(QWidget* parent = nullptr, bool translucent = true);
    ~CTitleDialog() override;

    // The title text; callers pass a translated language key.
    void setTitle(const QString& text);
    void setCloseBtnVisible(bool visible);
    // Left-aligned, vertically centred title (the sliding notice uses it).
    void setTitleAlignLeft();

    // Whether the window system can show translucent windows: true off X11 (offscreen, Wayland);
    // on X11 only while a compositing manager owns the _NET_WM_CM_S0 selection.
    static bool TranslucencyAvailable();

    // Top band in pixels within which a left-button press starts dragging the dialog.
    static constexpr int kDragBandPx = 50;

public slots:
    // The close button runs this; the base body closes the dialog.
    virtual void slot_Closewindow();
    void slot_Close();

protected:
    // The layout of the content frame "background": subclasses add their content here.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    // The usual designer form of a subclass: a plain inner dialog without parent (window title
    // "Dialog", size formSize, which only serves as the layout's size hint) whose vertical layout
    // "verticalLayout" (spacing 0, margins 0) holds the widget "centralWidget", added to the content
    // layout. Returns centralWidget, into which the subclass builds its form. Escape in the form
    // rejects the whole dialog (reject()), and the form stays shown.
    QWidget* addInnerForm(const QSize& formSize);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_windowPosAtPress;
    QPoint m_mousePosAtPress;
    QFrame m_titleBar;
    QLabel m_title;
    QToolButton m_closeButton;
    QVBoxLayout* m_mainLayout = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};
