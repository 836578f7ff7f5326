/*
 * Makes combo-box entries at least 24 pixels high by giving each a transparent 1 x 24 pixel icon
 * at a matching icon size, and selects an entry by its exact, case-sensitive text.
 */
#include "DelegateEditors.h"

#include <QComboBox>
#include <QPixmap>

namespace {

QIcon SpacerIcon()
{
    QPixmap picture(1, 24);
    picture.fill(Qt::transparent);
    return QIcon(picture);
}

} // namespace

QComboBox* NewTallComboBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setIconSize(QSize(1, 24));
    return box;
}

void AddTallEntry(QComboBox* box, const QString& text)
{
    box->addItem(SpacerIcon(), text);
}

void AddTallEntry(QComboBox* box, const QString& text, int data)
{
    box->addItem(SpacerIcon(), text, data);
}

void SelectEntryByText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
