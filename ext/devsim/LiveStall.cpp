// A stalled device (control command "stall") sends no live data either, as a hung device would: the
// frames that fall due meanwhile are skipped, and the stream resumes at its next key frame, so the
// client sees a gap in the data and then a clean picture.
#include "SimDevice.h"

bool DeviceConnection::liveHeldByStall(SimStream& s, qint64 nowUs)
{
    if (m_device->stallLeftMs() <= 0)
        return false;
    s.nextDueUs = nowUs;
    s.waitKey = true;
    return true;
}
