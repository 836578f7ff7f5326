#pragma once
// The PTZ panel of a live-view page: the direction pad, the held zoom, focus and iris buttons, the
// page's PTZ speed, and a function area with presets, cruises, pan, scan, pattern, aux and auto
// focus. It steers the camera of the page's active window: every command goes out through
// CRealPlayHandle::SendPtzCommand (which addresses that window), the preset save and delete requests
// are posted here through the main frame. The page tells the panel which window became active
// (SetCurrentWnd); the panel then enables its controls only for a live window, restores its toggles
// from the channel's stored PTZ status and shows the channel's preset names (asking the device for
// them once when its family keeps names). A new panel follows the page's active window at once.
//
// The answers to the PTZ requests arrive as the live service's sig_ptzOnLogicMsgAck (connected in
// the constructor) on the GUI thread; the cruise answers go on to the panel's
// cruise editor.
//
// Ownership: the page owns the panel (Qt parent); the panel owns its cruise editor, a window of its
// own without parent, deleted with the panel. GUI thread only.
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Inner_Msg_t.h"

struct PTZ_PRESET;
struct CPTZwndClass;
class CToollistdialog;

class CPTZwnd : public QWidget {
    Q_OBJECT
public:
    // page: the live-view page (0..3) whose active window the panel steers.
    CPTZwnd(int page, QWidget* parent = nullptr);
    ~CPTZwnd() override;

    // Window nWnd (0..74) of the panel's page is now active, or its stream or title changed: the
    // controls follow its state (disabled unless it plays live; toggles from the stored status;
    // preset names of its channel, plain numbers for an idle window).
    void SetCurrentWnd(int nWnd);
    // Inverts the mouse-PTZ button: the page takes back a click it refused, or follows its menu.
    void ToggleMouseBtn();

    int Page() const { return m_page; }
    CToollistdialog* CruiseEditor() const { return m_cruiseEditor.get(); }

    // The name part of a preset or cruise item text ("12 Door Left" -> "Door Left"): everything after
    // the first blank; empty without a blank.
    static QString GetItemName(const QString& text);

signals:
    // The function area was shown or hidden.
    void sig_MoreFunctions();
    // The mouse-simulator button was clicked; the page switches mouse PTZ of its active window.
    void sig_btnMouse();

public slots:
    void btnMoreFunctions_click();
    void StepValueChanged(int value);
    void comFunlistChanged(int index);
    void btnPrewsetLocate_click();
    void btnPrewsetSet_click();
    void btnPrewsetBack_click();
    void btnPrewsetDelete_click();
    void btnPrewsetSave_click();
    void comPrewsetChanged(int index);
    void comPrewset2Changed(int index);
    void comTourChanged(int index);
    void btnTourstart_click();
    void btnTourCruise_click();
    void btnPanstart_click();
    void btnScanleft_click();
    void btnScanright_click();
    void btnScanstart_click();
    void btnPattenset_click();
    void btnPattenstart_click();
    void comPattenChanged(int index); // the pattern that the pattern commands carry
    void lineAuxChange(const QString& text);
    void btnOpenAux_click();
    void btnWiperstart_click();
    void btnAutoFous_click();
    void slot_comTourIDChanged(int index);
    void slot_upTourname(int index, const QString& name);
    // Every command of the panel: (code, stop) for the page's active window at the page's speed.
    void slot_btnClicked(int nCommand, int nStop);
    // Press and release of the six lens buttons.
    void slot_btnDecInc();
    void slot_SpeedValueChange(int nValue);
    void slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t response);

private:
    // A preset save or delete waiting for its answer: what the item showed before, so that a refused
    // request puts it back.
    struct PendingPreset {
        int devId = 0;
        int channel = 0;
        int index = 0; // item of comPrewset
        QString previousText;
    };

    void OnPtzMsgAck(const Inner_Msg_t& request, Inner_Msg_t& response);
    void UpdatePresetList(int nWnd);
    void SetPresetItemText(PTZ_PRESET preset);
    void EnableControls(bool bEnable, int nDevFac);
    // Unchecks the function toggles (cruise, pan, pattern, scan, aux, wiper); the pad's centre too
    // when withCentre.
    void ClearToggles(bool withCentre);
    // The inputs a running function locks, and the toggles' tool tips, follow the toggles' states.
    void SyncToggleInputs();
    // Browse mode: the list, Locate and Set. Edit mode: the number list, the name line, Back, Save
    // and Delete.
    void SetPresetEditMode(bool edit);
    // Posts 253 (save) or 254 (delete) for the page's active window when it plays live; remembers the
    // item's previous text under the request number.
    void PostPresetRequest(int id, int presetNo, const QString& name, const QString& previousText);
    void SetPlainPresetNumbers();
    // Posts 252 for the channel unless the data manager holds its preset list or a read is pending.
    void RequestPresetList(int devId, int channel);

    std::unique_ptr<CPTZwndClass> ui;
    std::unique_ptr<CToollistdialog> m_cruiseEditor;
    int m_page = 0;
    std::map<int, PendingPreset> m_pendingPresets; // by request number
    std::string m_presetChannel;                   // the channel key whose names comPrewset shows
    std::set<std::string> m_presetReads;           // channel keys whose preset list is being read
};
