#pragma once
// The render target of a pane: the program's video renderer (QImageRender) finds the VideoSink in it
// and presents each converted picture; the label paints the latest one, the overlay text, or the
// skin's background picture (LiveView/wndBackGround.png) when it has neither. It accepts drops of
// device-tree items (MyMimeData) and turns the close request into sig_sendClose.
//
// Threads: a QWidget of the GUI thread; only the VideoSink members are called from the renderer's
// thread (see VideoSink.h).
#include "PaneronExport.h"
#include "VideoSink.h"

#include <QLabel>
#include <QTreeWidgetItem>

class QMimeData;

class PANERON_EXPORT QMyLabel : public QLabel, public VideoSink {
    Q_OBJECT
public:
    explicit QMyLabel(QWidget* parent = nullptr);

    // The overlay text, painted in red (white on tour labels) over an empty pane; repaints on change.
    void SetOverlayText(const QString& text);
    QString OverlayText() const { return m_overlay; }
    // Tour labels also accept the tour drags (code "2").
    void SetTourLabel(bool tour) { m_tour = tour; }
    bool IsTourLabel() const { return m_tour; }

    // The drop test of the device-tree drags: a channel (DraggedNode) dragged from a tree with the
    // text "0", or "2" onto a tour label, with a source widget and an item. hasSource is the drag's
    // source() != nullptr, which Qt offers only while a drag runs; tests pass it directly.
    bool AcceptsDrag(const QMimeData* mime, bool hasSource) const;
    // A drop: emits sig_DragEvent(item) when AcceptsDrag holds; true when it did.
    bool HandleDrop(const QMimeData* mime, bool hasSource);

    // Paints that drew a picture, since construction (the pipeline benchmark counts painted frames).
    quint64 PaintCount() const { return m_paints; }

    // The skin's shared background picture (loaded once per process; null when the file is missing).
    static const QImage& BackgroundPicture();

signals:
    // Stop the pane: the renderer or a decoder asks for it through slot_CloseRequest.
    void sig_sendClose();
    void sig_DragEvent(QTreeWidgetItem* item);
    // The decoded picture size; the decode channel connects its own size signal to it.
    void sig_VideoResize(int width, int height);
    // A paint drew the first picture since the frame was last cleared, or the first after a paint that
    // drew none: the first picture of a stream. Emitted from paintEvent: connect queued where the slot shows
    // or hides widgets.
    void sig_firstPicture();

public slots:
    // The close request a decoder may send to the pane (emits sig_sendClose).
    void slot_CloseRequest();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Enter and move: accept an acceptable drag as a move, ignore any other.
    void AnswerDrag(QDragMoveEvent* event);

    QString m_overlay;
    bool m_tour = false;
    quint64 m_paints = 0;
    quint64 m_paintedStream = 0; // ClearCount() + 1 at the last paint that drew a picture, else 0
};
