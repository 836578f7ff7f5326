#pragma once
// A tool button that remembers the icons folder and takes its picture from a key of an icon settings
// file (group Paneron). Threads: GUI thread.
#include "PaneronExport.h"

#include <QToolButton>

class PANERON_EXPORT CPictureIcon : public QToolButton {
    Q_OBJECT
public:
    explicit CPictureIcon(QWidget* parent = nullptr);

    // The picture icon folder + "/" + Paneron/key of icon folder + "/" + fileName, as the button's
    // background image (asStyleSheet) or as its icon at the picture's size.
    void SetPicture(const QString& key, bool asStyleSheet, const QString& fileName);

private:
    QString m_iconFolder;
};
