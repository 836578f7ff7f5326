#include "CMapLabelItem.h"

#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "EmapFile.h"
#include "PlayWndDeviceName.h"
#include "TextKey.h"

namespace {

// A skin picture, read once per path (thousands of hot spots paint the same three icons).
QPixmap SkinPixmap(const QString& path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

} // namespace

QString SpotLabelText(const tinyxml2::XMLElement* element, SpotKind kind)
{
    const int channel = EmapHas(element, "channel") ? EmapInt(element, "channel") + 1 : 0;
    const int id = EmapInt(element, "id");
    QString name;
    if (!GetDeviceDisplayName(id, &name))
        name = QString::number(id);
    if (kind == SpotKind::Camera)
        return QStringLiteral("%1:%2").arg(name).arg(channel);
    return QStringLiteral("%1:%2%3").arg(name, Translate(TEXT_KEY("Emap.Alarm Channel"))).arg(channel);
}

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement* element, bool removable, QGraphicsItem* parent)
    : QGraphicsWidget(parent), m_element(element), m_removable(removable)
{
    init();
    if (m_element)
        updateText();
}

CMapLabelItem::CMapLabelItem(const QString& name, bool removable, QGraphicsItem* parent)
    : QGraphicsWidget(parent), m_text(name), m_removable(removable)
{
    init();
}

void CMapLabelItem::init()
{
    measureText();
    setAcceptHoverEvents(true);
    // No item cache: a label keeps its size at every zoom, so a pan moves thousands of them by a
    // fraction of a pixel and would render every cache again; painting the label directly costs less.
    setFlag(ItemIgnoresTransformations);
}

void CMapLabelItem::updateText()
{
    if (EmapHas(m_element, "channelType"))
        m_kind = EmapInt(m_element, "channelType") == 1 ? SpotKind::Camera : SpotKind::AlarmInput;
    m_text = SpotLabelText(m_element, m_kind);
    measureText();
    update();
}

void CMapLabelItem::measureText()
{
    prepareGeometryChange();
    m_textWidth = QFontMetrics(font()).horizontalAdvance(m_text);
    m_layout.setText(m_text);
    m_layout.setTextFormat(Qt::PlainText);
    m_layout.prepare(QTransform(), font());
}

QRect CMapLabelItem::textRect() const
{
    return QRect(12, -20, textWidth(), 21);
}

QRect CMapLabelItem::closeRect() const
{
    return m_removable ? QRect(textWidth() + 10, -18, 16, 16) : QRect(0, 0, 0, 0);
}

QRectF CMapLabelItem::boundingRect() const
{
    return QRectF(-10, -21, textWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

QString CMapLabelItem::iconPath() const
{
    return m_kind == SpotKind::Camera ? QStringLiteral("/Emap/map_camera.png")
                                      : QStringLiteral("/Emap/map_Alarm.png");
}

void CMapLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // The box is filled only (its outline would be the same black): a stroke costs the raster engine
    // several times a fill, and a zoomed-out map paints thousands of boxes a frame.
    const QRectF r = boundingRect().adjusted(0.5, 0.5, -3.5, -3.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->setOpacity(0.6);
    if (option->state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (option->state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(r, 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    painter->drawPixmap(iconPos(), SkinPixmap(skin + iconPath()));
    painter->setPen(m_textColor);
    painter->setFont(font());
    const QRect text = textRect();
    // The rectangle is the text's own width and taller than a line: nothing to clip.
    painter->drawStaticText(QPointF(text.left(), text.top() + (text.height() - m_layout.size().height()) / 2),
                            m_layout);
    if (m_removable && (option->state & QStyle::State_MouseOver))
        painter->drawPixmap(closeRect().topLeft(), SkinPixmap(CAppContext::GetInstance()->GetTreeIconPath(
                                                       QStringLiteral("close_white"))));
}

void CMapLabelItem::start()
{
    if (m_timerId == 0)
        m_timerId = startTimer(kBlinkMs);
}

void CMapLabelItem::stop()
{
    if (m_timerId > 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_textColor = kRestColor;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return QGraphicsWidget::timerEvent(event);
    m_textColor = m_textColor == kBlinkColorA ? kBlinkColorB : kBlinkColorA;
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (closeRect().contains(event->pos().toPoint())) {
            emit itemRmoved(m_key);
            return;
        }
        m_pressed = m_removable;
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked(m_key);
        emit ClickedItem(this);
    } else if (event->button() == Qt::RightButton) {
        // A right press reaches the pages as a click on the item (a link is followed either way).
        emit RClicked(m_key);
        emit ClickedItem(this);
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_removable && m_pressed)
        setPos(m_pressPos + (event->scenePos() - m_pressScenePos));
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool moving = m_pressed;
    m_pressed = false;
    // A click that leaves the hot spot where it was (to see its camera) changes nothing on the map.
    if (moving && event->button() == Qt::LeftButton && pos() != m_pressPos) {
        if (m_element) {
            const QPoint p = pos().toPoint();
            m_element->SetAttribute("posx", p.x());
            m_element->SetAttribute("posy", p.y());
        }
        emit itemMoved();
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked(m_key);
        emit DoubleClickedItem(this);
    }
    update();
}

void CMapLabelItem::removeElement()
{
    if (!m_element)
        return;
    if (tinyxml2::XMLNode* parent = m_element->Parent())
        parent->DeleteChild(m_element);
    else
        m_element->GetDocument()->DeleteNode(m_element);
    m_element = nullptr;
}

CMapImageItem::CMapImageItem(tinyxml2::XMLElement* element, bool removable, QGraphicsItem* parent)
    : CMapLabelItem(static_cast<tinyxml2::XMLElement*>(nullptr), removable, parent)
{
    m_element = element;
    m_kind = SpotKind::MapLink;
    if (m_element)
        updateText();
}

CMapImageItem::CMapImageItem(const QString& name, bool removable, QGraphicsItem* parent)
    : CMapLabelItem(name, removable, parent)
{
    m_kind = SpotKind::MapLink;
}

void CMapImageItem::updateText()
{
    m_text = QStringLiteral("%1:%2").arg(Translate(TEXT_KEY("Emap.Map")), EmapText(m_element, "name"));
    measureText();
    update();
}

QString CMapImageItem::iconPath() const
{
    return QStringLiteral("/Emap/map_scene.png");
}
