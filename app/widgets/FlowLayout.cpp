/*
 * Places items in rows. arrangeItems walks the items in insertion order and puts each at its size
 * hint, starting a new row when the item would pass the right edge. setGeometry uses it to place
 * the items, and heightForWidth uses it only to measure. A spacing comes from the constructor, or
 * when negative from the parent widget's style or the parent layout, and last from the item
 * widget's own style. The item list is the only shared state: swapItems reorders it, and update
 * makes the next pass move the widgets.
 */
#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop; deleting a layout item
    // leaves its widget alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setItemSize(const QSize& size)
{
    m_itemSize = size;
}

void FlowLayout::addItemWidget(QWidget* widget)
{
    if (m_itemSize.isValid()) {
        // Equal minimum and maximum fix the widget at the tile size, so its size hint is that size
        // and the tiles line up.
        widget->setMinimumSize(m_itemSize);
        widget->setMaximumSize(m_itemSize);
    }
    addWidget(widget);
}

void FlowLayout::swapItems(int a, int b)
{
    if (a < 0 || b < 0 || a >= m_items.size() || b >= m_items.size())
        return;
    m_items.swapItemsAt(a, b);
    update();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // No direction expands: items keep their hint sizes, and the height comes from heightForWidth.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The height of 0 is never read: rows wrap by width alone.
    return arrangeItems(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Takes the largest minimum width and height of any item.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    // The margin as a layout reports it for uniform margins, -1 when they differ.
    const int margin = m.left() == m.top() && m.top() == m.right() && m.right() == m.bottom() ? m.left() : -1;
    return size + QSize(2 * margin, 2 * margin);
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpacing >= 0 ? m_hSpacing : parentSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : parentSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::parentSpacing(QStyle::PixelMetric metric) const
{
    QObject* p = parent();
    if (!p)
        return -1;
    if (p->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(p);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout parent lends its own spacing, which may itself be -1 and then falls back per item
    // in arrangeItems.
    return static_cast<QLayout*>(p)->spacing();
}

int FlowLayout::arrangeItems(const QRect& rect, bool measureOnly) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        int gapX = horizontalSpacing();
        // -1 here means neither the constructor nor the parent gave a gap; the item widget's style
        // then supplies the gap between push buttons.
        if (gapX == -1 && widget)
            gapX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                  Qt::Horizontal);
        int gapY = verticalSpacing();
        if (gapY == -1 && widget)
            gapY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                  Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + gapX;
        // The first item of a row stays, however wide it is.
        if (x + hint.width() > area.right() && rowHeight > 0) {
            x = area.x();
            y = y + rowHeight + gapY;
            nextX = x + hint.width() + gapX;
            rowHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // y started at rect.y()+top, so the result is the top margin plus all rows and row gaps plus
    // the bottom margin; with no items it is top plus bottom.
    return y + rowHeight - rect.y() + bottom;
}
