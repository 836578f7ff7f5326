#include "DragOutTabBar.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <algorithm>

#include "CAppContext.h"
#include "PageTabRules.h"
#include "TabWindowRules.h"

namespace {
constexpr int kCloseButtonY = 5;
constexpr int kDarkSkin = 1;
constexpr int kLightSkin = 2;
} // namespace

DragOutTabBar::DragOutTabBar(QWidget* parent, const QString& previewStyle) : QTabBar(parent)
{
    m_dragPreview = new QWidget;
    m_dragPreviewLabel = new QLabel(m_dragPreview);
    auto* layout = new QGridLayout(m_dragPreview);
    layout->addWidget(m_dragPreviewLabel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dragPreviewLabel->setContentsMargins(0, 0, 0, 0);
    m_dragPreview->setObjectName(QStringLiteral("tabDragPreview"));
    m_dragPreview->setStyleSheet(previewStyle);
    m_dragPreview->setWindowFlags(Qt::FramelessWindowHint);
    m_dragPreview->hide();
    setIconSize(QSize(100, 64)); // the size of the captioned pictures
}

DragOutTabBar::~DragOutTabBar()
{
    delete m_dragPreview.data();
}

void DragOutTabBar::SetVisibleTabCount(int count)
{
    m_visibleTabCount = count;
    updateGeometry();
}

QSize DragOutTabBar::sizeHint() const
{
    // Never lower than the tabs themselves (the light skin's captioned pictures are taller than
    // its tab height), so a tab is never cut off at the bottom.
    int height = CAppContext::GetInstance()->nTabHeight;
    for (int i = 0; i < count(); ++i)
        height = std::max(height, tabSizeHint(i).height());
    return QSize(m_visibleTabCount * TabWindowRules::kTabWidth, height);
}

QSize DragOutTabBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

QString DragOutTabBar::TabTitle(int index) const
{
    const QString text = tabText(index);
    return text.isEmpty() ? tabData(index).toString() : PageTabRules::ReadTitle(1, text, QString());
}

void DragOutTabBar::mousePressEvent(QMouseEvent* event)
{
    m_pressedInside = TabWindowRules::PressInside(event->position().toPoint(), size());
    QTabBar::mousePressEvent(event);
}

void DragOutTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int current = currentIndex();
    if (current >= 0) {
        const bool dark = CAppContext::GetInstance()->nSkinType == kDarkSkin;
        setTabTextColor(current, QColor(QRgb(dark ? TabWindowRules::kDraggedTabDarkSkinRgb
                                                  : TabWindowRules::kDraggedTabRgb)));
    }
    // A home tab never leaves, so it never shows a preview either (in the light skin its title is
    // in its data).
    if (m_pressedInside && TabWindowRules::OutsideBand(event->position().toPoint().y(), height()) &&
        current >= 0 && TabTitle(current) != TabWindowRules::HomeTitle()) {
        setCursor(Qt::SizeAllCursor);
        ShowPreview(event->globalPosition().toPoint());
    }
    QTabBar::mouseMoveEvent(event);
}

void DragOutTabBar::ShowPreview(const QPoint& globalPos)
{
    auto* window = qobject_cast<QTabWidget*>(parentWidget());
    QWidget* page = window ? window->currentWidget() : nullptr;
    if (!page || !m_dragPreview)
        return;
    // Grabbed again on every move: the page may change while it is pulled, and nothing is kept.
    const QPixmap picture = page->grab();
    const QSize size = TabWindowRules::DragPreviewSize(picture.size());
    m_dragPreviewLabel->setPixmap(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_dragPreview->show();
    m_dragPreview->move(globalPos);
}

void DragOutTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int i = currentIndex();
    const bool dragOut = i >= 0 && TabWindowRules::IsDragOutRelease(event->position().toPoint().y(), height(),
                                                                    tabText(i), tabData(i).toString());
    if (dragOut)
        DragOut(i, event->globalPosition().toPoint());
    m_pressedInside = false;
    if (m_dragPreview)
        m_dragPreview->hide();
    unsetCursor();
    QTabBar::mouseReleaseEvent(event);
    // After the base release, which would select the pressed tab again: the tab left of the one
    // that went (or stayed, when no window took it) becomes current.
    if (dragOut && count() > 0)
        setCurrentIndex(std::min(i > 0 ? i - 1 : 0, count() - 1));
    if (count() == 0)
        BarEmptied();
}

void DragOutTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    ConvertTitle(index);
}

void DragOutTabBar::ConvertTitle(int index)
{
    const CAppContext* ctx = CAppContext::GetInstance();
    if (ctx->nSkinType != kLightSkin)
        return;
    // The text doubles a title's "&" (a single one would be a shortcut mark); the caption is the title.
    const QString title = PageTabRules::ReadTitle(1, tabText(index), QString());
    const QString picture = TabWindowRules::CaptionPicture(title);
    if (picture.isEmpty())
        return;
    setTabData(index, title);
    setTabText(index, QString());
    setTabIcon(index, QIcon(ctx->MakeCaptionPixmap(ctx->strSkinPath + picture, title)));
}

void DragOutTabBar::paintEvent(QPaintEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (QWidget* button = tabButton(i, QTabBar::RightSide)) {
            if (button->y() != kCloseButtonY)
                button->move(button->x(), kCloseButtonY);
            button->setToolTip(QString());
        }
        ConvertTitle(i);
    }
    QTabBar::paintEvent(event);
}
