#pragma once
// The record plan's channel list: the channels the backup process records, as tiles in rows
// (150 x 122 each), in the order they are written to backup.xml. Channels come from the backup
// channel store when the list is built, from AddChannel (a double click in the login device tree)
// and from channel items dropped from that tree; a tile's delete button takes its channel out.
// Nothing reaches the store before SaveChannels, which writes the list, saves and emits sig_save().
//
// GUI thread only. The list owns its tiles; deleted tiles are destroyed after the current event.
#include <QList>
#include <QWidget>
#include <vector>

#include "RecordPlanRules.h"

class CChannelItem;
class FlowLayout;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class CChannelWidget : public QWidget {
    Q_OBJECT
public:
    explicit CChannelWidget(QWidget* parent = nullptr);

    // Rebuilds the list from the backup channel store; channels of unknown devices are left out.
    void LoadChannels();
    // Adds a video channel (device id, channel from 0) of a known device at the end; a channel
    // already listed is refused with a message box, an unknown device silently.
    void AddChannel(int devId, int channelNo);
    // Writes the list to the backup channel store and saves it; emits sig_save() when it was
    // written, else says so in a message box.
    void SaveChannels();

    const std::vector<RecordPlan::RecordChannelEntry>& Entries() const { return m_entries; }
    // The list differs from the one read or saved last (a channel added and deleted again is no
    // change; the order counts, as it is the order written).
    bool HasUnsavedChanges() const { return m_entries != m_savedEntries; }
    const QList<CChannelItem*>& Tiles() const { return m_tiles; }

signals:
    void sig_save();

public slots:
    void slot_Delete();
    bool bExitChannel(int ndevid, int nchannelno);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A tile for the channel when its device is known (labelled with the device's name); false
    // when the device is unknown.
    bool AddTile(int devId, int channelNo);
    // Whether the drag carries a channel item of the login device tree.
    static bool IsChannelDrag(const QDropEvent* event);

    FlowLayout* m_layout = nullptr;
    QList<CChannelItem*> m_tiles;
    std::vector<RecordPlan::RecordChannelEntry> m_entries;
    std::vector<RecordPlan::RecordChannelEntry> m_savedEntries; // as read or saved last
};
