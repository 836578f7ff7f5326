/*
 * Looks up a button picture in an INI file in the icons folder: the key under group Paneron names
 * a file in that folder, applied either as a style-sheet background or as the icon.
 */
#include "CPictureIcon.h"

#include "CStyleConfig.h"

#include <QSettings>

CPictureIcon::CPictureIcon(QWidget* parent)
    : QToolButton(parent), m_iconFolder(CStyleConfig::instance()->GetIconPath(QString()))
{
}

void CPictureIcon::SetPicture(const QString& key, bool asStyleSheet, const QString& fileName)
{
    const QString settings = m_iconFolder + QLatin1Char('/') + fileName;
    QSettings file(StyleFileReadable(settings) ? settings : QString(), QSettings::IniFormat);
    const QString path =
        m_iconFolder + QLatin1Char('/') + file.value(QStringLiteral("Paneron/") + key).toString();
    if (asStyleSheet) {
        setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + path + QStringLiteral(")}"));
        return;
    }
    const QPixmap pixmap(path);
    // The icon size follows the picture file's own pixel size.
    setIconSize(pixmap.size());
    setIcon(QIcon(path));
}
