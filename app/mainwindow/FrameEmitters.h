#pragma once
// The main window's services for what the live service (LiveService) asks of widgets above the logic
// layer: the sliding notices (sig_showTipMessage), the painting switches of the device-configuration
// page's and the e-map pop-up's video windows (sig_CFGEnableRefresWnd, sig_EmapEnableRefresWnd), and
// the floating alarm badge.
//
// Threads: the object lives on the GUI thread and its slots run there; a live-service signal emitted
// on the message-pump thread reaches them queued.
#include <QObject>
#include <QPointer>
#include <QString>

class CAlarmEventDialog;
class LiveService;
class QWidget;

class FrameEmitters : public QObject {
    Q_OBJECT
public:
    explicit FrameEmitters(QObject* parent = nullptr);

    // Connects the notice and the two painting switches to the service's signals (GUI thread).
    void Attach(LiveService* live);
    // The parent of the notices (the main window). Without one a notice has no parent.
    void SetNoticeParent(QWidget* parent);
    // The floating alarm badge and the window whose title bar shows the alarm count; neither owned.
    void SetAlarmBadge(CAlarmEventDialog* badge, QWidget* window);

    // GUI thread (the system configuration after saving): shows the badge when the context's
    // Alarm/EventDialog setting is on, else hides it.
    void RefreshEventDialog();
    // GUI thread (the event page when an alarm row is added): the badge's count and the window's
    // title bar are repainted.
    void RefreshAlarmCount();

public slots:
    // GUI thread: a new sliding notice (its own each call) with one line, the translation of text, of
    // the kind type (CHintDialog::addHint), shown at once.
    void slot_showTipMessage(const QString& text, int type);
    // GUI thread: switches the painting of the device-configuration page's video window on or off (the
    // window number is not read); nothing without a pane.
    void slot_CFGEnableRefresWnd(int wnd, bool enable);
    // GUI thread: the same for e-map pop-up window wnd (0 or 1; others nothing).
    void slot_EmapEnableRefresWnd(int wnd, bool enable);

private:
    QPointer<QWidget> m_noticeParent;
    QPointer<CAlarmEventDialog> m_badge;
    QPointer<QWidget> m_badgeWindow;
};
