#include "FrameEmitters.h"

#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "LiveService.h"
#include "VideoSink.h"

namespace {
// Switches a video window's painting on or off while its pane exists. A video pane (VideoSink) keeps
// painting: the renderer's pictures reach the screen only through the pane's own paint, so switching it
// off would freeze the video the switch is meant to uncover.
void EnablePanePainting(CPlayWndInfo* info, bool enable)
{
    if (!info)
        return;
    auto lock = CAppContext::LockWndStates();
    if (info->pWnd && !dynamic_cast<VideoSink*>(info->pWnd))
        info->pWnd->setUpdatesEnabled(enable);
}
} // namespace

FrameEmitters::FrameEmitters(QObject* parent) : QObject(parent) {}

void FrameEmitters::Attach(LiveService* live)
{
    connect(live, &LiveService::sig_showTipMessage, this, &FrameEmitters::slot_showTipMessage);
    connect(live, &LiveService::sig_CFGEnableRefresWnd, this, &FrameEmitters::slot_CFGEnableRefresWnd);
    connect(live, &LiveService::sig_EmapEnableRefresWnd, this, &FrameEmitters::slot_EmapEnableRefresWnd);
}

void FrameEmitters::SetNoticeParent(QWidget* parent)
{
    m_noticeParent = parent;
}

void FrameEmitters::SetAlarmBadge(CAlarmEventDialog* badge, QWidget* window)
{
    m_badge = badge;
    m_badgeWindow = window;
}

void FrameEmitters::RefreshEventDialog()
{
    if (m_badge)
        m_badge->setVisible(CAppContext::GetInstance()->bEventDialog);
}

void FrameEmitters::RefreshAlarmCount()
{
    if (m_badge)
        m_badge->RefreshCount();
    if (m_badgeWindow)
        m_badgeWindow->update();
}

void FrameEmitters::slot_showTipMessage(const QString& text, int type)
{
    // The same notice again while it is on the screen stays one notice.
    CHintDialog::Notify(m_noticeParent.data(), CInitLanguage::GetInstance()->Translate(text), type);
}

void FrameEmitters::slot_CFGEnableRefresWnd(int, bool enable)
{
    EnablePanePainting(CAppContext::GetInstance()->GetSingleWndState(), enable);
}

void FrameEmitters::slot_EmapEnableRefresWnd(int wnd, bool enable)
{
    EnablePanePainting(CAppContext::GetInstance()->GetEmapWndState(wnd), enable);
}
