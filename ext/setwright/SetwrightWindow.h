#pragma once
// The library's window: a child of the page it is given, hidden until Setwright_MoveWindow shows it.
// It shows the device's login summary, its network settings (Read, Save) and a preview of one channel
// in a widget of its own that it hands to the page.
//
// Threads: GUI thread only. Every callback call goes through Get / Set, which refuse a call while
// another one has not returned (a callback may run a nested event loop) and keep the controls disabled
// meanwhile; a Refresh asked for then runs from the event loop after the running call returned.
#include "Setwright.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace setwright {

class SetwrightWindow : public QWidget {
    Q_OBJECT
public:
    using Logger = std::function<void(const QString& line)>;
    using Translator = std::function<QString(const char* key)>;

    SetwrightWindow(QWidget* page, Translator translate, Logger log);
    ~SetwrightWindow() override;

    void SetCallbacks(SetwrightGetCallback get, SetwrightSetCallback set, uintptr_t user);
    // Stops a running preview, then reads the login record and the network settings.
    void Refresh();
    // Stops a running preview (UnInit, another device).
    void StopPreview();
    bool Busy() const { return m_busy; }

private:
    void Build();
    void ReadNetwork();
    void SaveNetwork();
    void TogglePreview();
    void ShowLogin(bool ok);
    void ShowNetwork();
    void SetStatus(const QString& text, bool error);
    void UpdateControls();
    void RunPendingRefresh();
    int Get(int command, int channel, int value, void* buffer, int selector);
    int Set(int command, int channel, void* buffer, int selector);
    // Runs one callback call unless one is running (refused: -1), and logs it.
    int Call(const QString& call, bool available, const std::function<int()>& callback);

    Translator m_tr;
    Logger m_log;
    SetwrightGetCallback m_get = nullptr;
    SetwrightSetCallback m_set = nullptr;
    uintptr_t m_user = 0;

    // Handed to the callbacks: static, so they outlive the window (see Setwright.h).
    static SETWRIGHT_LOGIN_RECORD s_login;
    static SETWRIGHT_NET_SETTINGS s_net;
    bool m_haveLogin = false;
    bool m_haveNet = false;
    bool m_busy = false;
    bool m_refreshPending = false;
    bool m_previewOn = false;
    int m_previewChannel = 0;

    QLabel* m_labDevice = nullptr;
    QLineEdit* m_editIp = nullptr;
    QLineEdit* m_editMask = nullptr;
    QLineEdit* m_editGateway = nullptr;
    QLineEdit* m_editPort = nullptr;
    QLabel* m_labMac = nullptr;
    QPushButton* m_btnRead = nullptr;
    QPushButton* m_btnSave = nullptr;
    QLabel* m_labStatus = nullptr;
    QComboBox* m_cmbChannel = nullptr;
    QPushButton* m_btnPreview = nullptr;
    QWidget* m_preview = nullptr;
};

} // namespace setwright
