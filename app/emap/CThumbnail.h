#pragma once
// The overview in the map view's bottom-right corner: the map picture at 200 pixels wide, a green
// frame over the part of the map the view shows, red dots at the hot spots, and a 15 x 15 button
// that expands it or collapses it to the button alone. A left click or drag asks the view to centre
// on that point of the map (translateto).
//
// Owned by the map view (its child). GUI thread only.
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "CMapScene.h"

class QToolButton;

class CThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kButton = 15;

    explicit CThumbnail(QWidget* parent = nullptr);

    // The picture scaled to the thumbnail (an empty picture resets the thumbnail).
    void setPixmap(const QPixmap& picture);
    // Back to the collapsed, empty state (the button keeps its checked state).
    void reset();
    // The hot spots' positions become the dots.
    void setItems(const CMapScene::ItemMap& items);
    // The view's height / width: the thumbnail's height follows it.
    void setAspectRatio(double ratio);
    QPoint toThumb(const QPoint& p) const;
    QPoint toPicture(const QPoint& p) const;

    int thumbHeight() const { return m_height; }
    QRect frameRect() const { return QRect(m_offset, QSize(m_frameW, m_frameH)); }
    const QList<QPoint>& dots() const { return m_dots; }
    QToolButton* button() const { return m_showHide; }

signals:
    void translateto(QPoint pos);

public slots:
    // The picture's width at the view's scale divided by the view's width.
    void scaled(double zoom);
    // The view's centre in scene coordinates.
    void translate(int x, int y);
    void translate(const QPoint& pos) { translate(pos.x(), pos.y()); }
    void showHide(bool show);
    void updateItems(const CMapScene::ItemMap& items);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void askCentre(const QPointF& pos);

    int m_height = 150;
    QPixmap m_pixmap;
    double m_zoom = 1;
    double m_xRatio = 1;
    double m_yRatio = 1;
    QPoint m_offset;
    int m_frameW = kWidth;
    int m_frameH = 150;
    QList<QPoint> m_dots;
    QToolButton* m_showHide = nullptr;
};
