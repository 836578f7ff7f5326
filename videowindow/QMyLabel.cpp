/*
 * Renders a pane's picture and answers device-tree drags. paintEvent draws the overlay text first,
 * then the sink's latest frame over the whole label, or the shared background picture when there
 * is neither. A change of the sink's clear count turns into one sig_firstPicture per stream.
 * resizeEvent, showEvent and hideEvent pass the label's size and visibility to the VideoSink, so
 * the renderer works at the label's size. Drag enter, drag move and drop all go through
 * AcceptsDrag, so the drag cursor and the drop test agree.
 */
#include "QMyLabel.h"

#include "LibrarySettings.h"
#include "MyMimeData.h"
#include "PaneMessage.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

QTreeWidgetItem* DraggedItem(const QMimeData* mime)
{
    const auto* data = qobject_cast<const MyMimeData*>(mime);
    return data ? data->GetItem() : nullptr;
}

} // namespace

QMyLabel::QMyLabel(QWidget* parent) : QLabel(parent)
{
    setAcceptDrops(true);
}

const QImage& QMyLabel::BackgroundPicture()
{
    // A function-local static: the lambda runs once, at the first call, and the path uses the skin
    // folder of that moment; a later skin change does not reload it.
    static const QImage picture = [] {
        const QString path =
            LibrarySettings::instance()->skinFolder() + QStringLiteral("/LiveView/wndBackGround.png");
        return QFile::exists(path) ? QImage(path) : QImage();
    }();
    return picture;
}

void QMyLabel::SetOverlayText(const QString& text)
{
    if (text == m_overlay)
        return;
    m_overlay = text;
    update();
}

bool QMyLabel::AcceptsDrag(const QMimeData* mime, bool hasSource) const
{
    const auto* data = qobject_cast<const MyMimeData*>(mime);
    if (!data || !hasSource || !data->GetItem())
        return false;
    const QString code = data->text();
    // The live view's tree drags everywhere; the login device trees only onto tour panes.
    const bool fromTree = code == QLatin1String("0") || (m_tour && code == QLatin1String("2"));
    return fromTree && data->GetNode().IsChannel();
}

bool QMyLabel::HandleDrop(const QMimeData* mime, bool hasSource)
{
    if (!AcceptsDrag(mime, hasSource))
        return false;
    emit sig_DragEvent(DraggedItem(mime));
    return true;
}

void QMyLabel::slot_CloseRequest()
{
    emit sig_sendClose();
}

void QMyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_overlay.isEmpty()) {
        PaintPaneMessage(painter, rect(), m_tour ? Qt::white : Qt::red, m_overlay);
    }
    const QImage frame = FrameToPaint();
    // The frame is drawn over the whole label, covering the overlay text painted just before.
    if (!frame.isNull()) {
        // The renderer scales to the target size already; only a resize in between makes this scale.
        painter.drawImage(rect(), frame);
        ++m_paints;
        // Example: before any clear the stream is 1; once ClearCount() changes, the value differs
        // from m_paintedStream and the signal fires again at the next painted picture.
        const quint64 stream = ClearCount() + 1; // 0 stands for "no picture painted"
        if (m_paintedStream != stream) {
            m_paintedStream = stream;
            emit sig_firstPicture();
        }
        return;
    }
    // No picture: the next painted picture counts as a first picture again, even without a clear.
    m_paintedStream = 0;
    if (m_overlay.isEmpty() && !BackgroundPicture().isNull()) {
        painter.drawImage(rect(), BackgroundPicture());
    }
}

void QMyLabel::resizeEvent(QResizeEvent* event)
{
    SetTargetSize(size());
    QLabel::resizeEvent(event);
}

void QMyLabel::showEvent(QShowEvent* event)
{
    SetShown(true);
    QLabel::showEvent(event);
}

void QMyLabel::hideEvent(QHideEvent* event)
{
    SetShown(false);
    QLabel::hideEvent(event);
}

void QMyLabel::AnswerDrag(QDragMoveEvent* event)
{
    if (AcceptsDrag(event->mimeData(), event->source() != nullptr)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QMyLabel::dragEnterEvent(QDragEnterEvent* event)
{
    AnswerDrag(event);
}

void QMyLabel::dragMoveEvent(QDragMoveEvent* event)
{
    AnswerDrag(event);
}

void QMyLabel::dropEvent(QDropEvent* event)
{
    if (HandleDrop(event->mimeData(), event->source() != nullptr)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
