#pragma once
// The import of a DeviceList file in the background of the GUI: a reader thread loads and parses the
// file and checks every row's numbers (DeviceListFile.h); the GUI thread then hands the rows to the
// main window's device edits (IMainFrame::AddDevices) a batch per turn of the event loop, so that the
// window keeps painting and a Cancel is heard between two batches. The devices of one batch are
// stored under one hold of the data manager's lock with one early write of data.xml, and each stored
// one is announced to the trees and the login module (the device edits' rules).
//
// A Cancel stops before the next batch: the devices stored so far stay, written to data.xml like any
// other addition, and the outcome says how many; a Cancel while the file is still being read adds
// nothing.
//
// Threads: everything but the reader runs on the GUI thread; the reader only reads the file and
// posts its rows back. Owned by the page; the destructor stops and joins the reader.
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "DeviceListFile.h"
#include "XmlStoreFile.h"

class DeviceListImport : public QObject {
    Q_OBJECT
public:
    // Devices stored per turn of the event loop: a batch with its announcements and table rows
    // stays well under a tenth of a second.
    static constexpr int kDevicesPerBatch = 50;

    struct Outcome {
        int readResult = kStoreOk;              // ReadDeviceList's result; nothing is added otherwise
        DeviceListReadFailure failure;          // why the file was refused, when readResult is not kStoreOk
        int rows = 0;                           // devices in range in the file
        int added = 0;                          // devices stored
        std::vector<DeviceListRefusal> refused; // rows with a number out of range
        int alreadyStored = 0;                  // rows the store refused (held already, no group)
        bool cancelled = false;
    };

    explicit DeviceListImport(QObject* parent = nullptr);
    ~DeviceListImport() override;

    // Starts reading the file; false (nothing started) while an import runs.
    bool Start(const QString& path);
    // Stops before the next batch; finished follows.
    void Cancel();
    bool IsRunning() const { return m_running; }
    const Outcome& Result() const { return m_outcome; }

signals:
    // The file was read: rows devices will be stored (refused rows are not counted).
    void fileRead(int rows);
    // A batch was handed to the device edits (which announced each device stored through the data
    // notifier): done of rows handled so far.
    void batchAdded(int done, int rows);
    // The import ended (read failure, all rows handled, or cancelled); Result() holds the outcome.
    void finished();

private:
    void OnRead(int result, const DeviceListReadFailure& failure,
                std::shared_ptr<std::vector<DEVICE_INFO>> devices,
                std::shared_ptr<std::vector<DeviceListRefusal>> refused);
    void AddNextBatch();
    void Finish();
    void JoinReader();

    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    std::vector<DEVICE_INFO> m_rows;
    size_t m_next = 0;
    Outcome m_outcome;
};
