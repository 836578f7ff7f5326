#pragma once
// The Link Video tab's rules without widgets: the target table of one alarm linkage item (which
// channel the alarm video pop-up shows in which pane, for how long, on which stream, with which
// preset), its pane count, record switch and record time.
//
// The table and the item's target list are kept in step: every row is a target of the item, rows are
// sorted by pane and a pane has at most one row. A target of a device the data manager does not know
// stays in the item without a row (and is saved again). A row keeps a copy of its target as the table
// shows it.
//
// Threads: GUI thread (the page's). The item belongs to the page's working entry; the table only
// points at it and is re-bound before that item is freed.
#include <QString>
#include <functional>
#include <vector>

#include "AlarmLinkItem.h"

class LinkTargetTable {
public:
    // The pop-up's panes: a target's pane lies in 0..kPanes - 1 to have an overlay text.
    static constexpr int kPanes = 75;
    // A dropped channel's settings: no preset, 20 seconds, sub stream, no decoder.
    static constexpr int kDropStaySeconds = 20;
    static constexpr int kDropStream = 2;
    static constexpr int kDropDecoderChannel = -1;
    // The record time list's entries, in seconds.
    static constexpr int kRecordTimes[] = {20, 40, 60, 80, 100, 120};
    // The table's columns.
    enum Column { ColWindow, ColDevice, ColChannel, ColPreset, ColStream, ColStay, ColOperation, ColCount };

    // Whether a device is known, and its name; the page asks the data manager.
    using DeviceLookup = std::function<bool(int devId, QString* name)>;
    explicit LinkTargetTable(DeviceLookup lookup);

    // The item whose targets the table shows (null: none, every edit is ignored). Rows are emptied;
    // Fill builds them.
    void Bind(AlarmLinkItem* item);
    AlarmLinkItem* Item() const { return m_item; }

    // Empties the rows and adds one for every target of a known device, in list order. Two targets
    // for one pane keep the later one: the earlier is dropped from the item.
    void Fill();

    // Puts the target into the rows at its place by pane; a row of the same pane is removed first,
    // with its target. The target itself must already be in the item. Returns its row.
    int AddRow(const AlarmLinkTarget& target);
    // Takes the row and the item's first target of its device and channel out.
    void RemoveRow(int row);
    // The row of the pane, or -1.
    int FindRowByWindow(int pane) const;
    int RowCount() const { return int(m_rows.size()); }
    const AlarmLinkTarget& Row(int row) const { return m_rows[size_t(row)]; }
    bool IsKnownDevice(int devId, QString* name = nullptr) const { return m_lookup(devId, name); }

    // A video channel dropped on a pane: a new target with the drop settings replaces the channel's
    // old target (its settings are not carried over) and whatever the pane showed. False, nothing
    // changed, without an item, for an unknown device or a pane outside the pop-up's.
    bool Drop(int devId, int channel, int pane);
    // Pane a dragged onto pane b: the targets of the two panes change places; when only one of them
    // has a target, it moves to the other pane.
    void Exchange(int paneA, int paneB);
    // An edited cell's text written into its row's target: the preset (0 for "None" or any text that
    // is not a preset number), the stream (1 for mainStreamText, else 2), the stay time (0 for a text
    // that is not a number). False when the row's target is not in the item. Other columns write the
    // target back unchanged.
    bool EditCell(int row, int column, const QString& text, const QString& mainStreamText);

    // The item's pane count, record switch and record time (nothing without an item).
    void SetPaneCount(int count);
    void SetRecord(bool on);
    void SetRecordTime(int seconds);
    // The entry of the record time list showing seconds, or -1 (nothing is selected then).
    static int RecordTimeIndex(int seconds);
    // The overlay text of a row's pane: the device name, ":" and the channel from 1.
    static QString OverlayText(const QString& deviceName, int channel);

private:
    DeviceLookup m_lookup;
    AlarmLinkItem* m_item = nullptr;
    std::vector<AlarmLinkTarget> m_rows;
};
