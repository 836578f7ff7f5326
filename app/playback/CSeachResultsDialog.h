#pragma once
// The search results: the record files of the last search of one device channel (or of the local
// recording index), one row each, to play in the active playback window or to queue for download.
// The playback page creates it once as its child and connects it; closing only hides it.
//
// The dialog keeps its own copy of every result it shows (the playback store frees its entries at the
// next search or on a stale answer, the Local pane at its next search), and a second copy of the last
// local result, from which SetSource(1) rebuilds the rows.
//
// Downloads: each row taken becomes one sig_DownloadRecord(entry); the page turns it into a download
// list row (DownloadItem) and hands it to the download list.
//
// GUI thread only.
#include <QDateTime>
#include <vector>

#include "CTitleDialog.h"
#include "PlayRecords.h"

class CCheckBoxHeaderView;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class CSeachResultsDialog : public CTitleDialog {
    Q_OBJECT

public:
    enum Column { kColId = 0, kColFile = 1, kColSize = 2, kColType = 3, kColumns = 4 };
    static constexpr int kRowHeight = 40;

    explicit CSeachResultsDialog(QWidget* parent = nullptr);
    ~CSeachResultsDialog() override;

    // 0 device, 1 local index (see SetSource).
    int CurrentSource() const { return m_source; }
    void SetSource(int source);
    // The entries the rows show, in row order.
    const std::vector<VG_Record_File_Info>& ShownEntries() const { return m_shown; }
    // Whether a row has a Download button.
    bool RowDownloadable(int row) const;

    // The form.
    QWidget* centralWidget = nullptr;
    QLabel* labRecordSource = nullptr;
    QLabel* labRecordSource_d = nullptr;
    QLabel* labQueryTime = nullptr;
    QLabel* labQueryTime_d = nullptr;
    QLabel* labQueryChannel = nullptr;
    QLabel* labQueryChannel_d = nullptr;
    QTableWidget* tableWidget = nullptr;
    CCheckBoxHeaderView* header = nullptr;
    QPushButton* btnPlayselected = nullptr;
    QPushButton* btnDownSeleted = nullptr;

signals:
    void sig_startfilePlayback(Series_Play_Info_t request);
    void sig_ShowDevQueryResult();
    // One record file to put into the download list (device id and channel are the entry's).
    void sig_DownloadRecord(VG_Record_File_Info entry);

public slots:
    void slot_InsertRecords(VG_Record_Result_Info result);
    void slot_ClearResult();
    void slot_onSearched(long lID, int nChannel, QString str, int nSource);
    void slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int nCurqurId);
    void slot_onMultiChecked(bool checked);
    void slot_HeardCheck(bool checked);
    void slot_setHeardCheck(int row, int column);
    void slot_btnPlay();
    void slot_Playselected();
    void slot_btnDown();
    void slot_Downselected();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void ClearRows();
    // Copies entries into the shown entries and builds one row each.
    void FillRows(const std::vector<VG_Record_File_Info>& entries);
    void AddRow(int row);
    // The row of a Play or Download button (the sender).
    int RowOfButton() const;
    // The entry a row refers to, or null.
    const VG_Record_File_Info* EntryOfRow(int row) const;
    QList<int> CheckedRows() const;
    void Play(const QList<int>& rows);
    void Download(const QList<int>& rows);
    void ShowSelectOne();

    int m_source = 0;
    std::vector<VG_Record_File_Info> m_shown;
    std::vector<VG_Record_File_Info> m_local;
    QString m_deviceChannelText;
    QString m_deviceTimeText;
    QString m_localChannelText;
    QString m_localTimeText;
};
