#pragma once
// The network settings dialog of one device found by the LAN search: new address, subnet mask,
// gateway and port, with the user name and password the device accepts. The search dialog builds it
// without parent, fills it with SetSearchInfo, runs exec() and, after Accepted, sends netBlock() with
// userName() and password() as the network change. The dialog itself sends nothing.
//
// Ok checks the fields (NetSettingsRules: empty or malformed address, mask, gateway, a port outside
// 1..65535), shows the hint of the first problem below its field and stays open; when all pass it
// writes them into its own copy of the device's network block and accepts. Cancel and the title bar's
// close button reject. Inputs are limited to what their fields can hold (user name and password in
// UTF-8 bytes).
//
// GUI thread only.
#include "CTitleDialog.h"
#include "QuenSDK.h"

class QLabel;
class QLineEdit;

class CDeviceModifyDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceModifyDialog(QWidget* parent = nullptr);
    ~CDeviceModifyDialog() override;

    // Shows the result's address, port, mask and gateway and copies its network block.
    void SetSearchInfo(const SEARCH_DEVICE_INFO& info);

    // The block as Ok wrote it (as SetSearchInfo copied it before).
    const VG_CONFIG_NET_COMMON& netBlock() const { return m_block; }
    QString userName() const;
    QString password() const;

public slots:
    void btnCancel_click();
    void btnOk_click();

private:
    void HideHints();

    QLineEdit* m_lineUsername = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLineEdit* m_lineNewIP = nullptr;
    QLineEdit* m_lineSubMask = nullptr;
    QLineEdit* m_lineGateWay = nullptr;
    QLineEdit* m_linePort = nullptr;
    QLabel* m_labHintUsername = nullptr;
    QLabel* m_labHintIP = nullptr;
    QLabel* m_labHintMask = nullptr;
    QLabel* m_labHintGateWay = nullptr;
    QLabel* m_labHintPort = nullptr;
    VG_CONFIG_NET_COMMON m_block{};
};
