/*
 * Filters the tree given by setTreeWidget. Each text change collapses the tree and keeps the items
 * whose first-column text contains the typed text, case-sensitively. The search button keeps only
 * exact matches. A kept item's ancestors and its whole subtree are shown, and afterwards the tree
 * is fully expanded.
 */
#include "CSearchEdit.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "StartupSteps.h"

namespace {

void ShowSubtree(QTreeWidgetItem* item)
{
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        child->setHidden(false);
        if (!child->isExpanded())
            child->setExpanded(true);
        ShowSubtree(child);
    }
}

} // namespace

CSearchEdit::CSearchEdit(QWidget* parent) : QLineEdit(parent)
{
    // The button is a sibling under the edit's parent, so resizeEvent places it in the parent's
    // coordinates over the edit's right end.
    m_button = new QPushButton(parent);
    setStyleSheet(QStringLiteral("border-radius:11px;padding-left:10px;"));
    m_button->setStyleSheet(ApplySkinPath(
        QStringLiteral("QPushButton{border-width: 0;border-image: url(.*?/User/Search.png) 0 54 0 0;}"
                       "QPushButton:hover{border-image: url(.*?/User/Search.png) 0 36 0 18;"
                       "background-color: transparent;}"
                       "QPushButton:pressed{border-image: url(.*?/User/Search.png) 0 18 0 36;"
                       "background-color: transparent;}"
                       "QPushButton:disabled{border-image: url(.*?/User/Search.png) 0 0 0 54;"
                       "background-color: transparent;}"),
        CAppContext::GetInstance()->strSkinPath));
    setPlaceholderText(Translate("MyCtrl.Input Search Criteria"));
    connect(m_button, &QPushButton::clicked, this, &CSearchEdit::button_click);
    connect(this, &QLineEdit::textChanged, this, &CSearchEdit::slo_lineSearchChange);
}

void CSearchEdit::setTreeWidget(QTreeWidget* tree)
{
    m_tree = tree;
}

void CSearchEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QRect g = geometry();
    // The 18 x 18 button goes at x + width − height: an edit at x 10 that is 200 wide and 24 high
    // puts it at x 186, 2 pixels below the edit's top.
    m_button->setGeometry(g.x() + g.width() - g.height(), g.y() + 2, 18, 18);
    setTextMargins(0, 0, m_button->width(), 0);
}

void CSearchEdit::slo_lineSearchChange(const QString&)
{
    if (!m_tree)
        return;
    m_tree->collapseAll();
    Filter(text(), false);
}

void CSearchEdit::button_click()
{
    if (!m_tree || text().isEmpty())
        return;
    Filter(text(), true);
}

void CSearchEdit::Filter(const QString& text, bool exact)
{
    // Empty text unhides every item; otherwise every item is hidden first and each match brings
    // its own items back.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setHidden(!text.isEmpty());
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QString caption = item->text(0);
        if (exact ? caption != text : !caption.contains(text, Qt::CaseSensitive))
            continue;
        item->setHidden(false);
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
            up->setHidden(false);
            if (!up->isExpanded())
                up->setExpanded(true);
        }
        // Every descendant of a match is shown, even one whose own text does not match.
        ShowSubtree(item);
    }
    m_tree->expandAll();
}
