/*
 * Loads a button's state pictures and font colours from an INI-format picture file and keeps the
 * shown picture in step with hover, press, enable and check changes. LoadImages reads the file and
 * hands the paths to SetImageList, which picks the starting state. SetEnabledState and each event
 * handler then derive a state from m_hover, m_pressed, Checked() and isEnabled() and pass it to
 * SetState, the one place that paints. SetState paints either a scaled pixmap as the palette
 * background or a style sheet, depending on m_styleSheetMode.
 */
#include "CVideoPicButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include "CStyleConfig.h"

CVideoPicButton::CVideoPicButton(QWidget* parent) : QToolButton(parent)
{
    QDir dir(QCoreApplication::applicationDirPath());
    // The folder is relative to the executable's directory, so an executable in .../bin uses
    // .../Resources/buttons; if cd fails, dir stays at the executable's directory.
    dir.cd(QStringLiteral("../Resources/buttons/"));
    m_buttonsFolder = dir.absolutePath();
}

void CVideoPicButton::LoadImages(const QString& name, bool styleSheetMode, const QString& fileName)
{
    const QString settings = m_buttonsFolder + QLatin1Char('/') + fileName;
    QSettings file(StyleFileReadable(settings) ? settings : QString(), QSettings::IniFormat);
    auto value = [&](const char* key) {
        return file.value(name + QLatin1Char('/') + QLatin1String(key)).toString();
    };
    QStringList images;
    // The four plain-state paths come first, so indexes 0..3 match states 0..3; the checked paths
    // follow at 4..7.
    for (const char* key : {"Normal", "Hover", "Click", "Disable"})
        images << m_buttonsFolder + QLatin1Char('/') + value(key);
    if (isCheckable())
        for (const char* key : {"CheckNormal", "CheckHover", "CheckClick", "CheckDisable"})
            images << m_buttonsFolder + QLatin1Char('/') + value(key);
    SetImageList(images);
    // Font colours are taken only when FontNormal is present; otherwise colours set earlier stay
    // in force.
    if (!value("FontNormal").isEmpty())
        SetFontColors({value("FontNormal"), value("FontHover"), value("FontClick"), value("FontDisable")});
    m_styleSheetMode = styleSheetMode;
}

void CVideoPicButton::SetImageList(const QStringList& images)
{
    m_images = images;
    m_checkable = isCheckable();
    // UniqueConnection keeps repeated calls from connecting on_clicked more than once.
    if (m_checkable)
        connect(this, &QToolButton::toggled, this, &CVideoPicButton::on_clicked, Qt::UniqueConnection);
    SetState(m_checkable && isChecked() ? 4 : 0);
}

void CVideoPicButton::SetFontColors(const QStringList& colours)
{
    m_fontColours = colours;
    m_fontColoursOn = true;
}

void CVideoPicButton::SetState(int state)
{
    // Example: a non-checkable button has four pictures, so a request for state 5 fails state >=
    // size and the shown picture stays as it was.
    if (m_images.size() < 4 || state < 0 || state > 7 || state >= m_images.size())
        return;
    m_shown = state;
    const QString image = m_images.at(state);
    const QString colour =
        m_fontColoursOn && m_fontColours.size() > state % 4 ? m_fontColours.at(state % 4) : QString();
    if (!m_styleSheetMode) {
        if (m_fontColoursOn)
            setStyleSheet(QStringLiteral("QToolButton{ color:") + colour + QStringLiteral("}"));
        const QPixmap pixmap(image);
        if (!pixmap.isNull()) {
            QPalette p = palette();
            p.setBrush(backgroundRole(),
                       QBrush(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            setPalette(p);
            setAutoFillBackground(true);
        }
    } else if (m_fontColoursOn) {
        setStyleSheet(QStringLiteral("QToolButton{ color:") + colour +
                      QStringLiteral(";background-image:url(") + image + QStringLiteral(")}"));
    } else {
        setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + image + QStringLiteral(")}"));
    }
}

void CVideoPicButton::SetEnabledState(bool enable)
{
    SetState(Checked() ? (enable ? 4 : 7) : (enable ? 0 : 3));
    setEnabled(enable);
}

void CVideoPicButton::on_clicked(bool bcheck)
{
    // When a release toggles the button, toggled fires inside the base release, after
    // mouseReleaseEvent has set its own state. A click on a checkable button therefore ends
    // showing the pressed picture of its new check state (6 or 2).
    SetState(bcheck ? 6 : 2);
}

void CVideoPicButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    SetState(Checked() ? 6 : 2);
    QToolButton::mousePressEvent(event);
}

void CVideoPicButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (isEnabled())
        SetState(Checked() ? (m_hover ? 5 : 4) : (m_hover ? 1 : 0));
    QToolButton::mouseReleaseEvent(event);
}

void CVideoPicButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    if (isEnabled())
        SetState(Checked() ? 5 : 1);
    QToolButton::enterEvent(event);
}

void CVideoPicButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    // Leaving while the button is still held keeps the pressed picture.
    if (isEnabled())
        SetState(Checked() ? (m_pressed ? 6 : 4) : (m_pressed ? 2 : 0));
    QToolButton::leaveEvent(event);
}

void CVideoPicButton::resizeEvent(QResizeEvent* event)
{
    if (Checked())
        SetState(!isEnabled() ? 7 : m_pressed ? 6 : m_hover ? 5 : 4);
    else
        SetState(!isEnabled() ? 3 : m_pressed ? 2 : m_hover ? 1 : 0);
    QToolButton::resizeEvent(event);
}
