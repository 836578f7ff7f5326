#pragma once
// The channel-name editor: renames the video channels of one device in two pages of 16 places
// (ChannelNameRules holds the rules). The live view creates one, keeps it and, for the device chosen
// in its tree, shows it and calls GetChannelName; it routes the configuration handle's channel-name
// answers to onGetChannelName.
//
// Waiting: GetChannelName asks the device's names (CConfigureHandle::GetChannelName, request 264) and
// returns at once. Until the answer for that device arrives, the inputs, the page buttons and OK are
// disabled and empty (Cancel stays usable), so nothing the editor showed before can be written to the
// newly chosen device. An answer for another device, or one that comes when the editor waits for
// nothing (after a time-out, after it was closed), is ignored. A failed read or no answer within the
// time-out ends the wait with sig_readFailed, and the inputs stay disabled.
//
// OK stores the page's texts into the block and sends the whole block (CConfigureHandle::SetChannelName,
// request 265), then closes without waiting for the write's result; Cancel closes and sends nothing.
// Closing or hiding the editor ends a wait silently.
//
// GUI thread only. The editor owns its widgets and its copy of the names.
#include "CTitleDialog.h"
#include "ChannelNameRules.h"
#include "QuenSDK.h"

#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

class CChannelNameWidget : public CTitleDialog {
    Q_OBJECT
public:
    // Long enough for a read queued behind the configuration module's slowest device call (10 s).
    static constexpr int kAnswerWaitMs = 12000;

    explicit CChannelNameWidget(QWidget* parent = nullptr);
    ~CChannelNameWidget() override;

    // Asks the names of device devId with channelCount video channels and waits for them (above).
    void GetChannelName(int devId, int channelCount);
    // Fills the editor from the block for channelCount channels, on the first page.
    void FillChannelNames(const VG_CHANNELNAME_CFG& block, int channelCount);

    int DeviceId() const { return m_devId; }
    bool Waiting() const { return m_waiting; }
    int CurrentPage() const { return m_page; }
    const VG_CHANNELNAME_CFG& Block() const { return m_block; }
    // The wait's bound (kAnswerWaitMs unless a test shortens it).
    void SetAnswerTimeoutMs(int ms) { m_timer.setInterval(ms); }

    // The designer form: places 0..15, left to right then top to bottom.
    QLabel* m_labels[ChannelNameRules::kPlaces] = {};
    QLineEdit* m_edits[ChannelNameRules::kPlaces] = {};
    QPushButton* m_btnPre = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

signals:
    // The wait ended: the answer came, the read failed or the time ran out.
    void sig_exit();
    // The read of device devId failed or was not answered in time; the caller tells the operator.
    void sig_readFailed(int devId);

public slots:
    void slot_onOkClick();
    void slot_onCancelClick();
    void slot_onPrevious();
    void slot_onNextPage();
    // The answer to the read of device devId: nResult 0 with its names, anything else a failure.
    void onGetChannelName(long devId, VG_CHANNELNAME_CFG cfg, int nResult);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ShowPage(int page);
    QStringList PageTexts() const;
    void SetWaitingLook();
    void EndWait();
    void OnTimeout();

    int m_devId = 0;
    int m_channelCount = 0;
    int m_page = 0;
    bool m_waiting = false;
    bool m_filled = false; // the block holds the current device's names
    VG_CHANNELNAME_CFG m_block{};
    QTimer m_timer;
};
