/*
 * Builds one channel tile in code: an outer layout holds a styled frame, and the frame holds a
 * stretching picture button above a row with the label and a fixed-size delete button. The object
 * names let the style sheet target each part, and the label's text is also its tool tip.
 */
#include "CChannelItem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CChannelItem::CChannelItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CChannelItem"));
    resize(136, 125);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_border = new QFrame(this);
    m_border->setObjectName(QStringLiteral("border"));
    m_border->setFrameShape(QFrame::StyledPanel);
    m_border->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_border);

    auto* inner = new QVBoxLayout(m_border);
    m_btnpic = new QPushButton(m_border);
    m_btnpic->setObjectName(QStringLiteral("btnpic"));
    m_btnpic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_btnpic->setFocusPolicy(Qt::NoFocus);
    // Stretch factor 1 gives the picture button whatever height the label row leaves over.
    inner->addWidget(m_btnpic, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    m_label = new QLabel(m_border);
    m_label->setObjectName(QStringLiteral("label"));
    m_btnDelete = new QPushButton(m_border);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_btnDelete->setFixedSize(18, 18);
    row->addWidget(m_label, 1);
    row->addWidget(m_btnDelete);
    inner->addLayout(row);

    // The delete click is only forwarded as sig_delete; the tile does not remove itself, its owner
    // does.
    connect(m_btnDelete, &QPushButton::clicked, this, &CChannelItem::sig_delete);
}

void CChannelItem::setText(const QString& text)
{
    m_label->setText(text);
    m_label->setToolTip(text);
}

QString CChannelItem::text() const
{
    return m_label->text();
}
