#pragma once
// What the tab-window tests share: a page registry of labels, mouse events sent straight to a
// widget (a drag-out needs no drag loop: the bar reads plain press, move and release events), and a
// small main window that plays the frame's part of the tab moves with TabWindowRules.
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <map>
#include <vector>

#include "CAppContext.h"
#include "ChildTabBar.h"
#include "ChildTabWidget.h"
#include "FatherTabBar.h"
#include "TabWindowRules.h"

// One label page per tab type and live-view index, made on first request. Pages end with the
// window that holds them; the rest end with the registry.
class TestPages {
public:
    ~TestPages()
    {
        for (auto& entry : m_pages)
            delete entry.second.data();
    }
    QWidget* Get(int type, int liveIndex)
    {
        m_asked.push_back({type, liveIndex});
        QPointer<QWidget>& page = m_pages[type * 10 + liveIndex];
        if (!page) {
            auto* label = new QLabel(QStringLiteral("page %1/%2").arg(type).arg(liveIndex));
            label->setAlignment(Qt::AlignCenter);
            page = label;
        }
        return page;
    }
    QWidget* Existing(int type, int liveIndex = 0) { return m_pages[type * 10 + liveIndex]; }
    ChildTabWidget::PageProvider Provider()
    {
        return [this](int type, int liveIndex) { return Get(type, liveIndex); };
    }
    std::vector<std::pair<int, int>> m_asked;

private:
    std::map<int, QPointer<QWidget>> m_pages;
};

inline void SendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons,
                      Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Presses a tab, pulls it to `to` (bar coordinates) and releases it there.
inline void DragTab(QTabBar* bar, int index, const QPoint& to)
{
    const QPoint from = bar->tabRect(index).center();
    SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, QPoint(from.x(), (from.y() + to.y()) / 2), Qt::LeftButton,
              Qt::NoButton);
    SendMouse(bar, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoButton);
    SendMouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The frame's side of the tab moves: its own tabs on a FatherTabBar and 17 secondary windows; a
// dropped tab goes where TabWindowRules::ChooseDropTarget says, with its text, data and icon.
class TestFrame : public QTabWidget {
public:
    explicit TestFrame(TestPages& pages)
    {
        m_bar = new FatherTabBar(this);
        setTabBar(m_bar);
        m_bar->SetVisibleTabCount(5);
        setMovable(true);
        setTabsClosable(true);
        setGeometry(0, 0, 900, 700);
        QObject::connect(m_bar, &FatherTabBar::sig_tabDrag, this,
                         [this](int index, QPoint point) { MoveOut(this, index, point); });
        QObject::connect(m_bar, &FatherTabBar::sig_tabcount0, this, [this] { ++m_emptied; });
        for (auto& w : m_windows) {
            w = new ChildTabWidget;
            w->SetPageProvider(pages.Provider());
            ChildTabWidget* sender = w;
            QObject::connect(w, &ChildTabWidget::sig_tabDrag, this,
                             [this, sender](int index, QPoint point) { MoveOut(sender, index, point); });
        }
    }
    ~TestFrame() override
    {
        for (auto* w : m_windows)
            delete w;
    }

    FatherTabBar* Bar() const { return m_bar; }
    ChildTabWidget* Window(int i) const { return m_windows[i]; }
    int Emptied() const { return m_emptied; }

private:
    QTabBar* BarOf(QTabWidget* w) const
    {
        return w == this ? static_cast<QTabBar*>(m_bar) : static_cast<ChildTabWidget*>(w)->TabBar();
    }

    void MoveOut(QTabWidget* from, int index, const QPoint& point)
    {
        std::vector<TabWindowRules::DropWindow> windows;
        for (auto* w : m_windows)
            windows.push_back({w->isVisible(), w->geometry()});
        const TabWindowRules::DropTarget target =
            TabWindowRules::ChooseDropTarget(from == this, geometry(), m_bar->height(), windows, point);
        switch (target.kind) {
        case TabWindowRules::DropTarget::MainWindow:
            ChildTabWidget::MovePage(from, BarOf(from), index, this, m_bar, 0);
            break;
        case TabWindowRules::DropTarget::OpenWindow: {
            ChildTabWidget* w = m_windows[target.window];
            ChildTabWidget::MovePage(from, BarOf(from), index, w, w->TabBar(), 0);
            w->RefreshTabBar();
            break;
        }
        case TabWindowRules::DropTarget::HiddenWindow: {
            ChildTabWidget* w = m_windows[target.window];
            w->PlaceAt(point);
            ChildTabWidget::MovePage(from, BarOf(from), index, w, w->TabBar(), 0);
            w->show();
            w->RefreshTabBar();
            break;
        }
        case TabWindowRules::DropTarget::None:
            break;
        }
    }

    FatherTabBar* m_bar = nullptr;
    ChildTabWidget* m_windows[TabWindowRules::kSecondaryWindows] = {};
    int m_emptied = 0;
};
