#include "CTitleDialog.h"

#include "LibrarySettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitleBarHeight = 27;
constexpr int kDragBand = 50;
} // namespace

CTitleDialog::CTitleDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_titleBar = new QFrame(this);
    m_titleBar->setObjectName(QStringLiteral("titlebar"));
    m_titleBar->setFixedHeight(kTitleBarHeight);
    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(8, 2, 6, 2);
    bar->setSpacing(4);
    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(QStringLiteral("labtitle"));
    m_title->setMinimumHeight(23);
    m_close = new QPushButton(m_titleBar);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setFixedSize(18, 18);
    m_close->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &CTitleDialog::slot_Closewindow);

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_contentLayout = new QVBoxLayout(m_background);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    outer->addWidget(m_titleBar);
    outer->addWidget(m_background, 1);

    setStyleSheet(LibrarySettings::instance()->styleSheet(QStringLiteral("dialogsheet.qss")));
}

void CTitleDialog::setTitle(const QString& title)
{
    m_title->setText(title);
}

void CTitleDialog::slot_Closewindow()
{
    close();
}

void CTitleDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kDragBand) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CTitleDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
