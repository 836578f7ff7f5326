#pragma once
// The library's frameless dialog base: a title bar frame "titlebar" (27 px) with the title label
// "labtitle" and the close button "close", and below it the content frame "background" whose vertical
// box layout (m_contentLayout, margin 0, spacing 0) takes the subclass's content. Styled by
// dialogsheet.qss of the skin's style-sheet folder. Dragged with the left button within its top 50 px.
//
// Threads: GUI thread.
#include "PaneronExport.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

class PANERON_EXPORT CTitleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTitleDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title);

public slots:
    // Closes the dialog, which ends a running exec().
    virtual void slot_Closewindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QFrame* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QFrame* m_background = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;

private:
    bool m_dragging = false;
    QPoint m_dragOffset;
};
