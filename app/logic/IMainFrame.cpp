/*
 * Holds the process-wide main frame pointer and forwards logic messages to it.
 */
#include "IMainFrame.h"

#include <atomic>

#include "DeviceRecords.h"

namespace {
std::atomic<IMainFrame*> s_frame{nullptr};
}

void SetMainFrame(IMainFrame* frame)
{
    s_frame.store(frame, std::memory_order_release);
}

IMainFrame* GetMainFrame()
{
    return s_frame.load(std::memory_order_acquire);
}

int PostLogicMsg(Inner_Msg_t* msg)
{
    IMainFrame* frame = GetMainFrame();
    // When no frame is set, the message is not posted and -1 is returned.
    return frame ? frame->PostLogicMsg(msg) : -1;
}

int IMainFrame::AddGroupOrg(ORG_INFO*)
{
    return -1;
}

int IMainFrame::EditGroupOrg(ORG_INFO)
{
    return -1;
}

int IMainFrame::DelGroupOrg(ORG_INFO)
{
    return -1;
}
