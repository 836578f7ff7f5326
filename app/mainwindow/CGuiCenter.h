#pragma once
// The page registry: every main page exists at most once (the live view four times) and is shared by
// all tab windows. The registry creates a page on its first request and hands out the same widget
// from then on; it never deletes a page (a page becomes a child of the tab window that shows it).
// A page type without a page of its own in this build gets a placeholder page that says so.
//
// Threads: the registry and its pages belong to the GUI thread. A getter called on another thread
// touches no pointer: it queues the creation of a missing page to the GUI thread and returns null.
#include <QObject>
#include <QWidget>
#include <functional>

class CGuiCenter : public QObject {
    Q_OBJECT
public:
    // The page types (the tab types of the tab windows).
    enum PageType {
        kLiveView = 2,
        kEvent = 5,
        kPlayback = 7,
        kEmap = 8,
        kLog = 9,
        kDeviceCfg = 10,
        kUsers = 11,
        kDevices = 12,
        kTourTask = 13,
        kEventCfg = 14,
        kRecordPlan = 15,
    };
    static constexpr int kLivePages = 4;

    // Builds the page of a type (live-view pages with their index 0..3), without parent; null when
    // it cannot.
    using PageFactory = std::function<QWidget*(int type, int liveIndex)>;

    // The program's registry, created on the first call (GUI thread).
    static CGuiCenter* GetInstance();
    // A registry of its own (tests); the event page is created at once.
    explicit CGuiCenter(PageFactory factory = PageFactory());

    static bool IsPageType(int type);
    // The translated name of a page type; empty for no page type.
    static QString PageName(int type);
    // The placeholder that stands for a page of the type.
    static QWidget* MakePlaceholder(int type);

    // The page of a type (liveIndex only for the live view, 0..3); created on the GUI thread on first
    // request. Null for a type or index out of range, and always off the GUI thread.
    QWidget* GetPage(int type, int liveIndex = 0);
    QWidget* GetLiveViewWidget(int index) { return GetPage(kLiveView, index); }
    QWidget* GetPlayBackWidget() { return GetPage(kPlayback); }
    QWidget* GetDevicesWidget() { return GetPage(kDevices); }
    QWidget* GetUsersWidget() { return GetPage(kUsers); }
    QWidget* GetEventWidget() { return GetPage(kEvent); }
    QWidget* GetTourTaskWidget() { return GetPage(kTourTask); }
    QWidget* GetDeviceCfgWidget() { return GetPage(kDeviceCfg); }
    QWidget* GetLogWidget() { return GetPage(kLog); }
    QWidget* GetEventCfgWidget() { return GetPage(kEventCfg); }
    QWidget* GetRecordPlanWidget() { return GetPage(kRecordPlan); }
    QWidget* GetEMapWidget() { return GetPage(kEmap); }
    // GUI thread: the page if it exists, never creating it.
    QWidget* PeekPage(int type, int liveIndex = 0) const;
    // GUI thread: every page of the program's registry made so far that can hold unsaved edits
    // (UnsavedPage) asks the operator whether to save them; nothing while there is no registry (a page is
    // never made for it). Before the program ends or restarts and before the user is switched.
    static void AskPagesToSave();

private slots:
    // GUI thread: creates the page of the type (live view: at liveIndex) unless it exists.
    void slot_Creat(int type, int liveIndex);

private:
    QWidget** Slot(int type, int liveIndex);
    QWidget* const* Slot(int type, int liveIndex) const;

    PageFactory m_factory;
    QWidget* m_livePages[kLivePages] = {};
    QWidget* m_pages[16] = {}; // by type; the live-view entry is unused
};
