#pragma once
// A hot spot on a map: an icon with a name label, for a device channel ("IDEV": camera or alarm
// input) or, as CMapImageItem, a link to another map ("IIMG"). It keeps its size on screen at every
// zoom (only its anchor follows the map's scale), reports presses and double clicks with its key and
// itself, blinks (yellow and green label, 400 ms) while an alarm of its channel is active, and in an
// editable scene can be dragged (its position is written back into its element) and removed with a
// close button that shows on hover.
//
// Ownership: the scene owns the item; the element belongs to the page's document (removeElement takes
// it out and deletes it). GUI thread only.
#include <QGraphicsWidget>
#include <QStaticText>
#include <QString>

#include "EmapKeys.h"

namespace tinyxml2 {
class XMLElement;
}

class CMapLabelItem : public QGraphicsWidget {
    Q_OBJECT
public:
    static constexpr int kBlinkMs = 400;
    // Label colours (Qt global colours): white at rest, yellow and green in turn while blinking.
    static constexpr Qt::GlobalColor kRestColor = Qt::white;
    static constexpr Qt::GlobalColor kBlinkColorA = Qt::yellow;
    static constexpr Qt::GlobalColor kBlinkColorB = Qt::green;

    // The hot spot of an "IDEV" element (its type from "channelType"), or a plain label without
    // element when element is null.
    CMapLabelItem(tinyxml2::XMLElement* element, bool removable, QGraphicsItem* parent = nullptr);
    CMapLabelItem(const QString& name, bool removable, QGraphicsItem* parent = nullptr);

    tinyxml2::XMLElement* element() const { return m_element; }
    SpotKind kind() const { return m_kind; }
    qint64 key() const { return m_key; }
    bool hasKey() const { return m_hasKey; }
    void setKey(qint64 key)
    {
        m_key = key;
        m_hasKey = true;
    }
    QString text() const { return m_text; }
    bool isBlinking() const { return m_timerId != 0; }
    Qt::GlobalColor textColor() const { return m_textColor; }

    // Builds the label from the element and the device the data manager knows (see SpotLabelText).
    virtual void updateText();

    QPoint iconPos() const { return QPoint(-8, -18); }
    QRect textRect() const;
    QRect closeRect() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Takes the element out of its parent and deletes it.
    void removeElement();

signals:
    void Clicked(qint64 key);
    void RClicked(qint64 key);
    void DoubleClicked(qint64 key);
    void ClickedItem(CMapLabelItem* item);
    void DoubleClickedItem(CMapLabelItem* item);
    void itemRmoved(qint64 key);
    void itemMoved();

public slots:
    // Blinks (one timer however often it is started) / rests with a white label.
    void start();
    void stop();

protected:
    // Measures the label once per text (the scene asks for the bounds many times a frame).
    void measureText();
    virtual QString iconPath() const;
    void timerEvent(QTimerEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

    SpotKind m_kind = SpotKind::AlarmInput;
    QString m_text = QStringLiteral("new item");
    QStaticText m_layout; // m_text laid out once (a map paints thousands of labels a frame)
    tinyxml2::XMLElement* m_element = nullptr;

private:
    void init();
    int textWidth() const { return m_textWidth; }

    qint64 m_key = 0;
    bool m_hasKey = false;
    bool m_removable = false;
    bool m_pressed = false;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    Qt::GlobalColor m_textColor = kRestColor;
    int m_timerId = 0;
    int m_textWidth = 0;
};

// A link to another map ("IIMG"): the label "Map:" and the linked picture's name.
class CMapImageItem : public CMapLabelItem {
    Q_OBJECT
public:
    CMapImageItem(tinyxml2::XMLElement* element, bool removable, QGraphicsItem* parent = nullptr);
    CMapImageItem(const QString& name, bool removable, QGraphicsItem* parent = nullptr);
    void updateText() override;

protected:
    QString iconPath() const override;
};

// The label of a device hot spot: "name:channel" for a camera, "name:<Alarm Channel>channel" for an
// alarm input, the channel counted from 1 (0 when the element has none); the device's name is its
// address when empty, and its id when the data manager does not know it.
QString SpotLabelText(const tinyxml2::XMLElement* element, SpotKind kind);
