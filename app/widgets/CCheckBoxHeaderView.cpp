#include "CCheckBoxHeaderView.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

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

QRect CCheckBoxHeaderView::checkBoxRect() const
{
    int x = 16;
    for (int i = 0; i < m_checkSection; ++i)
        x += sectionSize(i);
    return QRect(x, 7, 15, 15);
}

void CCheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_checkSection)
        return;
    QStyleOptionButton option;
    option.rect = checkBoxRect();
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
