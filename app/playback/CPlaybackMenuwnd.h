#pragma once
// The playback page's left-hand record query pane. The Device pane (mode 0) lists the logged-in
// devices with check boxes on their channels (at most nine checked, the oldest dropping out) and
// searches the recordings on the devices, one query (request 402) per checked channel, strictly one
// after another in the order the channels were checked: the page calls QueryNextChannel when the
// answer to CurrentQueryNumber is complete. The Local pane (mode 1) lists every device and searches
// the program's own recording index for the channel selected in its tree, answering at once.
//
// Both panes check the span (end after start, the same day) and the channel before anything is sent
// and show the failure's text in a modal message box. The tree follows the data notifier's device,
// group and login signals; a channel the logged-in user may not play back gets no item.
//
// Ownership: the pane owns its tree, its query list and single query (the playback store keeps its
// own copy of every issued query). The entries of a local lookup travel by value in sig_InsertRecords.
//
// Ticks: the checked list names channels by device id and channel index, never by tree item, so no
// rebuild of the tree leaves it naming a deleted item. A device that logs out takes its ticked
// channels out of the list and the pane keeps them aside with the device item's place and expansion;
// when the device logs in again its item comes back where it was, as expanded as it was, with those
// channels ticked again (in their order, after the channels ticked meanwhile), and the tree's current
// item, when it was one of its items, goes to its group meanwhile (never to another device) and comes
// back with it. A device that is deleted loses them. A search uses the ticks the tree shows; while ticks wait
// for their device's login it says "The device is not online!" (and searches nothing when no other channel is
// ticked).
//
// Threads: GUI thread only. The check-list mutex guards the checked list in slot_itemClick and
// slot_itemChange; receivers of sig_chanelListChange must not change the pane's check boxes.
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QWidget>
#include <memory>
#include <vector>

#include "DeviceTreeBuilder.h"
#include "PlayRecords.h"
#include "PlaybackQueryRules.h"

class CSearchEdit;
class DefDateTimeEdit;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class CPlaybackMenuwnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTimerMs = 1000;     // the position report of a local file
    static constexpr int kLocalSlotBase = 75; // decode-pool slot of playback window 0

    // mode: kDevicePane or kLocalPane. Loads the groups and the devices of the mode at once.
    CPlaybackMenuwnd(QWidget* parent, int mode);
    ~CPlaybackMenuwnd() override;

    int Mode() const { return m_mode; }

    // ---- What the playback page calls (Device pane) -------------------------------------------------
    // The request number of the device query issued last; 0 until the first.
    int CurrentQueryNumber() const { return m_currentQueryNo; }
    // strict: the query number of query list entry index, 0 outside the list. Not strict: the same
    // inside the list, else the single query's number when the list is empty, 0 when it is not.
    int GetQueryNumber(int index, bool strict) const;
    // The answer to the current query is complete: the next checked channel's query is issued, or the
    // Search button is enabled after the last.
    void QueryNextChannel();
    // Emits sig_EnableSearch(on).
    void EnableSearch(bool on);
    // Fills list (room for 9 records) with one play-by-time record per checked channel that has a
    // stored query result, from h:m:s of the searched day to the finish time; *several tells whether
    // more than one was filled. Shows the refusal's text and returns 0 when nothing can be played.
    int GetTimePlayList(Time_Play_Info_t* list, int hour, int minute, int second, bool* several);

    // The record type code sent with a query (10 more while pictures are searched).
    int RecordTypeCodeNow() const { return m_recordTypeCode; }
    bool PictureChosen() const { return m_picture != 0; }
    // The checked channels, oldest first (Device pane).
    const QList<PlaybackChannelKey>& CheckedChannels() const { return m_checked.Items(); }
    // The tree's items of the checked channels, oldest first (Device pane).
    QList<QTreeWidgetItem*> CheckedItems() const;
    // The channels of a device that logged out with ticks, in the order they were checked; they are
    // ticked again when it logs in.
    QList<int> ParkedChannels(int devId) const { return m_parked.value(devId); }
    // The query records of the last several-channel search, in checking order.
    const std::vector<VG_Record_Query_Info>& QueryList() const { return m_queryList; }
    const VG_Record_Query_Info& SingleQuery() const { return m_singleQuery; }
    QTreeWidgetItem* RootItem() const { return m_tree.rootGroupItem(); }

    // ---- The form ---------------------------------------------------------------------------------
    QVBoxLayout* verticalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* btnDevicetree = nullptr;
    QFrame* frameDevicetree = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    CSearchEdit* lineSearch = nullptr;
    QTreeWidget* Backtree = nullptr;
    QPushButton* btnQueryCondition = nullptr;
    QFrame* frameQueryCondition = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* PICWnd = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QRadioButton* rdoRecord = nullptr;
    QRadioButton* rdoPicture = nullptr;
    QLabel* labRecordType = nullptr;
    QComboBox* cmbRecordType = nullptr;
    QLabel* labStreamType = nullptr;
    QComboBox* cmbStreamType = nullptr;
    QLabel* labStartTime = nullptr;
    DefDateTimeEdit* dateTimeEditStart = nullptr;
    QLabel* labFinishTime = nullptr;
    DefDateTimeEdit* dateTimeEditFinish = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* spacebtn = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnSearchResults = nullptr;

signals:
    void sig_EnableSearch(bool on);
    // A search started (Device pane, source 0) or was answered (Local pane, source 1); span as
    // QuerySpanText.
    void sig_Searched(long lID, int nChannel, QString span, int source);
    // Connected by the page to the results dialog; the pane has nothing that emits it.
    void sig_MultiChecked(bool checked);
    void sig_ClearResult();
    // The stored result of one channel of the last search is to be shown.
    void sig_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int nQueryID);
    void sig_ShowSearchResults();
    // The Local pane's entries (a copy of its own).
    void sig_InsertRecords(VG_Record_Result_Info result);
    // Every second while the active playback window plays a local file: position in thousandths.
    void sig_setWndPose(int wnd, ulong permille, bool seeking);

public slots:
    void btnQueryCondition_click();
    void btnSearchResults_click();
    void rdoRecord_click();
    void rdoPicture_click();
    void slot_btnSearch();
    void slot_itemClick(QTreeWidgetItem* item, int column);
    void slot_OnChangeType(int index);
    void slot_chanelListChange(QTreeWidgetItem* item);
    void slot_ShowLastQueryResult();
    void slot_ShowWndNo(int count);
    void slot_EnableSearch(bool on);

    // ---- The device tree ----------------------------------------------------------------------------
    void slot_insertDeviceToPlaybackDlg(long devId);
    void slot_delDeviceToPlaybackDlg(long devId, long groupId);
    void slot_InsertDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long newGroupId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);
    void slot_AddGroupOrg(long groupId);
    void slot_DropGroup(long childId, long parentId);
    void slot_itemChange(QTreeWidgetItem* item, int column);
    void slot_refreshChannel(QTreeWidgetItem* item);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildForm();
    void FillRecordTypes();
    void ConnectSignals();
    void ApplyConditionStyle();

    // The tree.
    void LoadGroups();
    void LoadOnlineDevices();
    void LoadAllDevices();
    QTreeWidgetItem* FindDeviceItem(int devId, int groupId) const;
    // Drops the checked channels below item (or item itself) from the checked list, then deletes the
    // item's children and the item (never the root's item).
    void DeleteTreeItem(QTreeWidgetItem* item);
    void RemoveCheckedBelow(QTreeWidgetItem* item);
    // The device's item goes; with park its ticks, place and expansion are kept for its next login.
    void RemoveDevice(int devId, int groupId, bool park);
    void RestoreParked(int devId);
    static PlaybackChannelKey KeyOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* ChannelItemOf(const PlaybackChannelKey& key) const;
    // Whether a channel of the last Device pane search waits for its device's login with its tick.
    bool SearchedChannelParked() const;
    // Whether any channel waits for its device's login with its tick (Device pane).
    bool HasParkedTicks() const;
    static bool HasPlaybackRight(const QString& key);

    // The search.
    bool Validate(bool noChannel);
    void ShowMessage(const char* key);
    bool BuildMultiQuery();
    bool BuildSingleQuery();
    void ClearQueryResults();
    void IssueQuery(int index);
    void LocalSearch();
    bool IsChannelItem(const QTreeWidgetItem* item) const;

    const int m_mode;
    DeviceTreeBuilder m_tree;
    QMutex m_checkLock; // guards m_checked in slot_itemClick and slot_itemChange
    CheckedFifo<PlaybackChannelKey> m_checked;
    // The ticked channels of a logged-out device, in order, by device id (its item's place, expansion
    // and current item are kept by the tree builder).
    QHash<int, QList<int>> m_parked;

    QDateTime m_start;
    QDateTime m_finish;
    int m_recordTypeCode = 0;
    int m_picture = 0;
    bool m_severalQueries = false;
    std::vector<VG_Record_Query_Info> m_queryList;
    int m_queryIndex = 0;
    VG_Record_Query_Info m_singleQuery{};
    int m_currentQueryNo = 0;
    bool m_conditionsOpen = true;
    int m_shownWndCount = 0;
    int m_timerId = 0;
    QString m_checkedColor;
    QString m_uncheckedColor;
};
