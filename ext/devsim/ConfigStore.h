#pragma once
// A device's configuration records, by command, in the layouts of the wire protocol (LwWire.h
// configLayouts): device records, and per-channel records whose channel -1 reads or writes all entries.
// Records whose fields a client reads (device information, names, network blocks, titles, sources,
// schedules, account lists, ...) are seeded with plausible contents by the seeder table in
// ConfigStore.cpp (seeders()): a function gets the device's spec and the record's bytes. Every other
// record gets a pattern that differs by command and byte, except those the device computes or only
// takes (the clock records, the firmware write), which start zero-filled.
//
// Used from devsim's one thread.

#include "FleetConfig.h"

#include <QByteArray>
#include <QMap>

class ConfigStore {
public:
    explicit ConfigStore(const DeviceSpec& spec);

    // Reads `size` bytes (0 = the whole record) of command/channel. Returns 0 or a LW_ERR_* code.
    int read(int command, int channel, int size, QByteArray* out) const;
    // Writes bytes into command/channel (a shorter write replaces the first bytes). 0 or LW_ERR_*.
    // remember = false seeds a record without counting it as the last write.
    int write(int command, int channel, const QByteArray& bytes, bool remember = true);

    // What was last written to a command, and to which channel.
    bool lastWrite(int command, int* channel, QByteArray* bytes) const;
    // How many client writes a command has taken.
    int writeCount(int command) const { return m_writeCounts.value(command, 0); }

    // The whole record of a command (for seeding and for the device's own use).
    QByteArray& record(int command) { return m_records[command]; }
    bool has(int command) const { return m_records.contains(command); }

private:
    QMap<int, QByteArray> m_records;
    QMap<int, QPair<int, QByteArray>> m_lastWrites;
    QMap<int, int> m_writeCounts;
};

// Device information record (command 17) of a spec, 404 bytes.
QByteArray deviceInfoRecord(const DeviceSpec& spec);
// UTF-8 to CP936 (the device's code page); characters without a CP936 form become '?'.
QByteArray toCp936(const QString& text);
