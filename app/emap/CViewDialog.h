#pragma once
// The map's live pop-up: a small frameless tool window into which the video renderer presents the
// decoded pictures of a clicked camera (it is the pane of the e-map window record, a VideoSink: each
// picture is a QImage of its own, no buffer is shared with the decoder thread). Without a picture it
// says why, as a live pane does (a refused channel, an offline device). It is dragged with the left
// button; any other button offers "close", which ends the live video of its record.
//
// Owned by its map view (a child). GUI thread; only the VideoSink members are called by the renderer.
#include <QDialog>
#include <QPoint>

#include "VideoSink.h"

class CPlayWndInfo;

class CViewDialog : public QDialog, public VideoSink {
    Q_OBJECT
public:
    explicit CViewDialog(QWidget* parent = nullptr);

    // The e-map window record (0 editor, 1 viewer) this pop-up shows; -1 before the view sets it.
    void setEmapWndIndex(int index) { m_wndIndex = index; }
    int emapWndIndex() const { return m_wndIndex; }

    // The record of m_wndIndex, or null outside 0..1.
    CPlayWndInfo* record() const;
    // When the record plays live: asks the logic layer to close it (request 152) and resets it; the
    // last picture goes. False when nothing was open.
    bool closeLive();
    // The text shown while no picture is (empty: none); hiding the pop-up drops it.
    void setMessage(const QString& text);
    QString message() const { return m_message; }

public slots:
    // Ends the live video of the record and hides the pop-up (it is not deleted).
    void slot_Closewindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_pressed = false;
    QPoint m_windowPos;
    QPoint m_pressPos;
    int m_wndIndex = -1;
    QString m_message;
};
