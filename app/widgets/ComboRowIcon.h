#pragma once
// The device dialogs' combo boxes give every item a transparent 1 x 24 icon and set the icon size to
// 1 x 24, so that every row of the open list is 24 pixels high. GUI thread.
#include <QComboBox>
#include <QIcon>
#include <QPixmap>

inline QIcon ComboRowIcon()
{
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// Sets the icon size; items then take ComboRowIcon() as their icon.
inline void SetComboRowHeight(QComboBox* combo)
{
    combo->setIconSize(QSize(1, 24));
}
