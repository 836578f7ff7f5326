/*
 * Runs a DeviceList import in two phases. Start spawns a reader thread that calls ReadDeviceList
 * into shared vectors and queues OnRead back to this object's thread. AddNextBatch then hands the
 * rows to IMainFrame::AddDevices kDevicesPerBatch at a time and reschedules itself with a zero
 * timer. Cancel only sets m_stop, which OnRead and each batch check. Every path ends in Finish.
 */
#include "DeviceListImport.h"

#include <QTimer>
#include <algorithm>

#include "IMainFrame.h"

DeviceListImport::DeviceListImport(QObject* parent) : QObject(parent) {}

DeviceListImport::~DeviceListImport()
{
    // The reader never looks at m_stop, so the join waits for the read to end.
    m_stop = true;
    JoinReader();
}

void DeviceListImport::JoinReader()
{
    if (m_reader.joinable())
        m_reader.join();
}

bool DeviceListImport::Start(const QString& path)
{
    if (m_running)
        return false;
    // A reader that has already ended must still be joined before m_reader is assigned, since
    // assigning to a joinable std::thread terminates the program.
    JoinReader();
    m_running = true;
    m_stop = false;
    m_rows.clear();
    m_next = 0;
    m_outcome = Outcome();
    m_reader = std::thread([this, path] {
        auto devices = std::make_shared<std::vector<DEVICE_INFO>>();
        auto refused = std::make_shared<std::vector<DeviceListRefusal>>();
        DeviceListReadFailure failure;
        const int result = ReadDeviceList(path, devices.get(), refused.get(), &failure);
        // Queued to the GUI thread; dropped when this object is gone.
        QMetaObject::invokeMethod(
            this, [this, result, failure, devices, refused] { OnRead(result, failure, devices, refused); },
            Qt::QueuedConnection);
    });
    return true;
}

void DeviceListImport::Cancel()
{
    if (m_running)
        m_stop = true;
}

void DeviceListImport::OnRead(int result, const DeviceListReadFailure& failure,
                              std::shared_ptr<std::vector<DEVICE_INFO>> devices,
                              std::shared_ptr<std::vector<DeviceListRefusal>> refused)
{
    JoinReader();
    m_outcome.readResult = result;
    m_outcome.failure = failure;
    // A cancel during the read gives cancelled with result kStoreOk and nothing added; a read
    // failure leaves cancelled false.
    if (result != kStoreOk || m_stop) {
        m_outcome.cancelled = result == kStoreOk;
        Finish();
        return;
    }
    m_rows.swap(*devices);
    m_outcome.refused.swap(*refused);
    m_outcome.rows = static_cast<int>(m_rows.size());
    emit fileRead(m_outcome.rows);
    AddNextBatch();
}

void DeviceListImport::AddNextBatch()
{
    if (m_stop) {
        // Cancelled only when rows remain, so a cancel after the last batch counts as a completed
        // import.
        m_outcome.cancelled = m_next < m_rows.size();
        Finish();
        return;
    }
    if (m_next >= m_rows.size()) {
        Finish();
        return;
    }
    IMainFrame* frame = LogicPort<IMainFrame>::Get();
    if (!frame) {
        Finish();
        return;
    }
    const size_t end = std::min(m_rows.size(), m_next + kDevicesPerBatch);
    const std::vector<DEVICE_INFO> batch(m_rows.begin() + static_cast<std::ptrdiff_t>(m_next),
                                         m_rows.begin() + static_cast<std::ptrdiff_t>(end));
    const std::vector<int> results = frame->AddDevices(batch);
    for (size_t i = 0; i < batch.size(); ++i) {
        // A missing or nonzero result counts as already stored, so added plus alreadyStored equals
        // the rows handed over. For example, 120 rows go as 50, 50 and 20.
        if (i < results.size() && results[i] == 0)
            ++m_outcome.added;
        else
            ++m_outcome.alreadyStored;
    }
    m_next = end;
    emit batchAdded(static_cast<int>(m_next), m_outcome.rows);
    // The next batch after the events that waited meanwhile (paints, timers, a click on Cancel).
    QTimer::singleShot(0, this, &DeviceListImport::AddNextBatch);
}

void DeviceListImport::Finish()
{
    m_running = false;
    m_rows.clear();
    // Releases a buffer that could hold up to kMaxDeviceListDevices records.
    m_rows.shrink_to_fit();
    emit finished();
}
