#pragma once
// The tab bar of the tab windows, shared by the main window's FatherTabBar and the secondary windows'
// ChildTabBar, which differ only in the look of the drag preview, the signal of a drag-out and what
// happens when the last tab left:
//  - its size hint is exactly as wide as the tabs its window wants to show (100 pixels a tab) and as
//    high as the skin's tab height (or the tabs, when they are higher), so further tabs fall outside
//    the bar and are reached through the window's tab-list menu;
//  - a tab pulled above or below the bar drags a small picture of its page along, and releasing the
//    button there reports the tab and the global drop point (DragOut), so the window can move the
//    page to another window; a home tab never leaves its window;
//  - in the light skin (CAppContext nSkinType 2) a tab titled with a known page title gets a captioned
//    picture: its text moves into its data and is cleared. Titles are converted as a tab is inserted
//    and again when painted, so readers find the title in the data from the start.
// Readers of titles take the text, or the data when the text is empty (TabTitle).
//
// GUI thread only. The drag-out signal is delivered directly: when it returns the window has
// normally taken the page away, and the bar then selects the tab left of it and reports an empty bar.
#include <QPointer>
#include <QTabBar>

class QLabel;

class DragOutTabBar : public QTabBar {
    Q_OBJECT
public:
    ~DragOutTabBar() override;

    // The number of tabs the owning window shows (its tab refresh sets it).
    void SetVisibleTabCount(int count);
    int VisibleTabCount() const { return m_visibleTabCount; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A tab's title: its text, or its data when the text is empty (light skin).
    QString TabTitle(int index) const;

    // For tests and the windows: the state of a drag-out.
    bool PressedInside() const { return m_pressedInside; }
    QWidget* DragPreview() const { return m_dragPreview; }
    QLabel* DragPreviewLabel() const { return m_dragPreviewLabel; }

protected:
    // previewStyle: the style sheet of the floating preview window.
    DragOutTabBar(QWidget* parent, const QString& previewStyle);

    // A tab was released outside the bar's band (index, global position).
    virtual void DragOut(int index, const QPoint& globalPos) = 0;
    // The bar has no tab left after a release.
    virtual void BarEmptied() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void tabInserted(int index) override;

private:
    void ShowPreview(const QPoint& globalPos);
    // Light skin: a known title becomes the tab's data and a captioned icon.
    void ConvertTitle(int index);

    bool m_pressedInside = false;
    // A top-level window without parent that follows the cursor during a drag-out; owned here.
    QPointer<QWidget> m_dragPreview;
    QLabel* m_dragPreviewLabel = nullptr;
    int m_visibleTabCount = 0;
};
