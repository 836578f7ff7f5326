#include "CCheckBoxHeaderView.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "SkinStyleSheet.h"

CCheckBoxHeaderView::CCheckBoxHeaderView(int section, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), m_checkSection(section),
      m_styleCheckBox(std::make_unique<QCheckBox>())
{
    m_styleCheckBox->setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/dialogsheet.qss")));
    m_styleCheckBox->ensurePolished();
}

CCheckBoxHeaderView::~CCheckBoxHeaderView() = default;

void CCheckBoxHeaderView::setCheckState(int state)
{
    m_checkState = state;
    viewport()->update();
}

QRect CCheckBoxHeaderView::cellPart(QStyle::SubElement part) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
    if (!view)
        return QRect();
    int x = 0;
    for (int i = 0; i < m_checkSection; ++i)
        x += sectionSize(i);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(x, 0, sectionSize(m_checkSection), height());
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Unchecked;
    return view->style()->subElementRect(part, &option, view);
}

QRect CCheckBoxHeaderView::checkBoxRect() const
{
    int x = 0;
    for (int i = 0; i < m_checkSection; ++i)
        x += sectionSize(i);
    const QRect rowBox = cellPart(QStyle::SE_ItemViewItemCheckIndicator);
    // Over the rows' own boxes, so that the label beside it stands over the rows' texts (the numbers of
    // a numbered table), in the middle of the header's height; without a table at the fixed place.
    if (!rowBox.isValid())
        return QRect(x + 16, 7, kBoxSize, kBoxSize);
    return QRect(std::max(x, rowBox.center().x() - kBoxSize / 2), std::max(0, (height() - kBoxSize) / 2),
                 kBoxSize, kBoxSize);
}

void CCheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex != m_checkSection) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The check section: its frame as any other, its text left-aligned right of the box (never under
    // it) where the rows' texts start, elided when the rest of the section is too narrow.
    const QRect box = checkBoxRect();
    QStyleOptionHeader header;
    initStyleOption(&header);
    initStyleOptionForIndex(&header, logicalIndex);
    header.rect = rect;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &header, painter, this);
    // The label starts where the rows' texts start, never under the box.
    const QRect rowText = cellPart(QStyle::SE_ItemViewItemText);
    // The rows' delegate draws its text inside a margin of the text rectangle.
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int labelLeft =
        std::max(box.right() + 3, rowText.isValid() ? rowText.left() + textMargin : box.right() + 5);
    header.rect = rect.adjusted(std::max(0, labelLeft - rect.left()), 0, 0, 0);
    header.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    header.text = fontMetrics().elidedText(header.text, Qt::ElideRight, header.rect.width() - 4);
    style()->drawControl(QStyle::CE_HeaderLabel, &header, painter, this);
    painter->restore();
    QStyleOptionButton option;
    option.rect = box;
    option.state = m_checkState == 2   ? QStyle::State_On
                   : m_checkState == 0 ? QStyle::State_Off
                                       : QStyle::State_NoChange;
    m_styleCheckBox->style()->drawControl(QStyle::CE_CheckBox, &option, painter, m_styleCheckBox.get());
}

void CCheckBoxHeaderView::mousePressEvent(QMouseEvent* event)
{
    QHeaderView::mousePressEvent(event);
    if (visualIndexAt(event->position().toPoint().x()) != m_checkSection)
        return;
    m_checkState = m_checkState == 2 ? 0 : 2;
    updateSection(m_checkSection);
    emit sig_HeardCheck(m_checkState == 2);
}

void CCheckBoxHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = visualIndexAt(event->position().toPoint().x());
    setSortIndicatorShown(false);
    if (sortableColumns.contains(index)) {
        setSortIndicatorShown(true);
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    // Any other column sends nothing and sorts nothing, but the header still ends its press: a
    // release it never saw would leave it pressed and deaf to the next click.
    const bool clickable = sectionsClickable();
    setSectionsClickable(false);
    QHeaderView::mouseReleaseEvent(event);
    setSectionsClickable(clickable);
}
