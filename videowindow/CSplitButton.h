#pragma once
// One custom layout in the list of the custom layout editor: its preview picture and its pane count
// on a frame coloured as selected or not. A press anywhere on it, or a click on the picture, selects.
//
// GUI thread only.
#include "PaneronExport.h"

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

class PANERON_EXPORT CSplitButton : public QWidget {
    Q_OBJECT
public:
    explicit CSplitButton(QWidget* parent = nullptr);

    void setSelected(bool selected);
    // The preview at the library settings' preview size.
    void setPicture(const QPixmap& pixmap);
    void setText(const QString& text);
    QString text() const;
    QToolButton* picture() const { return m_btnpic; }

signals:
    void sig_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    QToolButton* m_btnpic = nullptr;
    QLabel* m_label = nullptr;
};
