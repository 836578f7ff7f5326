#include "QMyLabel.h"

#include "LibrarySettings.h"
#include "MyMimeData.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

// A device tree's item stores the address of its node record; the record's first 32-bit field is the
// node kind (2 = a channel).
constexpr int kChannelNode = 2;
constexpr int kChannelType = 3; // the item's type code of a channel under role UserRole + 2
constexpr int kTourKind = 2;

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
    if (!mime || !hasSource)
        return false;
    const QString code = mime->text();
    QTreeWidgetItem* item = DraggedItem(mime);
    if ((code != QLatin1String("0") && code != QLatin1String("2")) || !item)
        return false;
    if (code == QLatin1String("2"))
        return m_tour && item->data(0, Qt::UserRole + 3).toInt() == kTourKind;
    // The record address is the tree's own pointer, living as long as the item; only its first field
    // is read.
    const auto* record = reinterpret_cast<const qint32*>(item->data(0, Qt::UserRole + 1).toLongLong());
    return (record && record[0] == kChannelNode) || item->data(0, Qt::UserRole + 2).toInt() == kChannelType;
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
        painter.setPen(m_tour ? Qt::white : Qt::red);
        QFont font = painter.font();
        font.setPixelSize(qMax(1, height() / 8));
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_overlay);
    }
    const QImage frame = FrameToPaint();
    if (!frame.isNull()) {
        // The renderer scales to the target size already; only a resize in between makes this scale.
        painter.drawImage(rect(), frame);
        ++m_paints;
    } else if (m_overlay.isEmpty() && !BackgroundPicture().isNull()) {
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
