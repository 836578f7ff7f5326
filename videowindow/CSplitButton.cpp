/*
 * A layout button for the editor's column: a framed row of a picture button and a text label,
 * showing a preview and a pane count. A press anywhere on the widget or a click on the picture
 * emits sig_clicked. setSelected only recolours the button, leaving the choice of selection to the
 * owner.
 */
#include "CSplitButton.h"

#include "LibrarySettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CSplitButton::CSplitButton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CSplitButton"));
    setWindowTitle(QStringLiteral("CSplitButton"));
    resize(171, 35);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_frame);
    auto* row = new QHBoxLayout(m_frame);
    row->setSpacing(1);
    row->setContentsMargins(15, 1, 1, 1);
    m_btnpic = new QToolButton(m_frame);
    m_btnpic->setObjectName(QStringLiteral("btnpic"));
    m_btnpic->setMinimumSize(30, 30);
    // No border image and a transparent background, so only the icon is drawn.
    m_btnpic->setStyleSheet(QStringLiteral("border-image: url();background-color:transparent;"));
    m_label = new QLabel(QStringLiteral("TextLabel"), m_frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_btnpic);
    row->addWidget(m_label);
    // A click on the picture arrives through the button's own clicked signal, because the button
    // takes the press itself.
    connect(m_btnpic, &QToolButton::clicked, this, &CSplitButton::sig_clicked);
}

void CSplitButton::mousePressEvent(QMouseEvent*)
{
    // Fires for any mouse button, and on the press rather than the release.
    emit sig_clicked();
}

void CSplitButton::setSelected(bool selected)
{
    // Style number 1 picks the dark palette and any other the light one; selected text is white in
    // both.
    const bool dark = LibrarySettings::instance()->styleNumber() == 1;
    const QString selectedBack = dark ? QStringLiteral("e90202") : QStringLiteral("2279c3");
    const QString back = dark ? QStringLiteral("222428") : QStringLiteral("aeb6c5");
    const QString text = dark ? QStringLiteral("ffffff") : QStringLiteral("000000");
    const QString tools = QStringLiteral("QToolButton{border-image: url();background-color:transparent;}");
    // The colours go on the frame and the label; the picture button keeps a transparent background.
    setStyleSheet(selected ? QStringLiteral("QFrame#frame, QLabel{background-color:#%1;color:#ffffff;}%2")
                                 .arg(selectedBack, tools)
                           : QStringLiteral("QFrame#frame, QLabel{background-color:#%1;color:#%2;}%3")
                                 .arg(back, text, tools));
}

void CSplitButton::setPicture(const QPixmap& pixmap)
{
    // The icon size is read again on each call, so a changed preview size applies at the next
    // redraw.
    m_btnpic->setIconSize(LibrarySettings::instance()->previewSize());
    m_btnpic->setIcon(QIcon(pixmap));
}

void CSplitButton::setText(const QString& text)
{
    m_label->setText(text);
}

QString CSplitButton::text() const
{
    return m_label->text();
}
