#pragma once
// A layout that places its items left to right in rows and starts a new row when the next item would
// pass the right edge; its height follows from its width (heightForWidth). For grids of equal tiles:
// addItemWidget stamps the tile size on each widget; swapItems reorders two tiles. The layout owns
// its items (not their widgets). GUI thread only.
#include <QLayout>
#include <QList>
#include <QSize>
#include <QStyle>

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    // A negative spacing is asked of the surroundings (the parent's style or layout); a negative
    // margin leaves the contents margins to the style.
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    // The tile size given to widgets added with addItemWidget; call it before adding tiles.
    void setItemSize(const QSize& size);
    QSize itemSize() const { return m_itemSize; }
    // Fixes the widget to the tile size and adds it (an unset tile size leaves the widget's own).
    void addItemWidget(QWidget* widget);
    // Exchanges the items at a and b (positions outside 0..count-1 are ignored); they move at the next
    // layout pass.
    void swapItems(int a, int b);

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    // Places (or, with measureOnly, only measures) the items in rect; returns the height used.
    int arrangeItems(const QRect& rect, bool measureOnly) const;
    int parentSpacing(QStyle::PixelMetric metric) const;

    QSize m_itemSize{-1, -1};
    QList<QLayoutItem*> m_items;
    int m_hSpacing = -1;
    int m_vSpacing = -1;
};
