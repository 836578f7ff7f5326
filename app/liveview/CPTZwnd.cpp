/*
 * Builds and drives the PTZ panel of one live-view page. The constructor fills the lists, makes
 * the toggles checkable and wires every control; each control then ends in slot_btnClicked, which
 * hands a command code and a stop flag to CRealPlayHandle for the page's active window. The lists
 * keep the chosen preset, cruise, aux number and pattern in the shared
 * CAppContext::nPtzParam[0..3], and the slider keeps the page's speed in nPtzSpeed. A preset save
 * or delete changes the list item at once, posts a request and keeps the old text under the
 * request number until OnPtzMsgAck either drops it or puts it back. SetCurrentWnd and the
 * PTZ_CONTROL answers set the toggles from the data manager's stored status, then SyncToggleInputs
 * locks what a running function must not change.
 */
#include "CPTZwnd.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPTZButtons.h"
#include "CPTZwndForm.h"
#include "CPlayWndInfo.h"
#include "CPushButton.h"
#include "CRealPlayHandle.h"
#include "CRealPlayMdl.h"
#include "CToollistdialog.h"
#include "DelegateEditors.h"
#include "LiveService.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "PtzPanelRules.h"
#include "RuntimeRecords.h"
#include "TextKey.h"
#include "UserRights.h"

namespace {
// List sizes: comPrewset and comPrewset2 get 1..128, comTour 1..8 and comPatten 1..5; everywhere
// below, item index i stands for number i+1.
constexpr int kPresets = 128;
constexpr int kCruises = 8;
constexpr int kPatterns = 5;
// Range of the page's speed slider; nPtzSpeed[page] holds the value the slider shows.
constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 8;
constexpr int kPresetDwell = 10; // parameter 2 of a preset save
// Requests waiting for their answer are few; a bound keeps lost answers from piling up.
constexpr size_t kMaxPendingPresets = 64;
constexpr int kFamilyNoFunctions = 1; // devices of this family have no function pages
constexpr int kFamilyPresetNames = 2; // devices of this family keep preset names

// PTZ command codes of the panel's controls.
enum PtzCode {
    // Each lens code goes out on press with stop 0 and again on release with stop 1 (see
    // slot_btnDecInc).
    kZoomInc = 4,
    kZoomDec = 5,
    kFocusInc = 6,
    kFocusDec = 7,
    kIrisInc = 8,
    kIrisDec = 9,
    kGotoPreset = 11,
    kCruise = 14,
    kAux = 15,
    kPan = 40,
    kScanLeft = 42,
    kScanRight = 43,
    kScan = 44,
    // Pattern recording sends the start code on check and the end code on uncheck, both with stop
    // 0. A pattern run sends kPattern with stop 0 to start and stop 1 to stop.
    kPatternRecordStart = 46,
    kPatternRecordEnd = 47,
    kPattern = 48,
    kAutoFocus = 68,
};

// This one string per device and channel is what the panel passes to HasPtzPresets, GetPtzPresets
// and GetPtzStatus; m_presetChannel and m_presetReads compare the same keys.
std::string ChannelKey(int devId, int channel)
{
    return CRealPlayMdl::SessionKey(devId, channel);
}

// The entries "1" to count, each 24 pixels high.
void FillNumbers(QComboBox* combo, int count)
{
    // The icon size, set before the entries go in, gives each entry its 24-pixel height.
    combo->setIconSize(QSize(1, 24));
    for (int i = 1; i <= count; ++i)
        AddTallEntry(combo, QString::number(i));
}

// The active window of a page as the panel needs it.
struct ActiveWindow {
    // False when the page or window is unknown. Every other field then keeps its default, so live
    // is false too.
    bool exists = false;
    bool live = false;
    int window = 0;
    int devId = 0;
    int channel = 0;
    // -1 until read; SetCurrentWnd checks the mouse button only for mode 1.
    int mouseMode = -1;
};

ActiveWindow ReadWindow(int page, int window)
{
    // Copies the fields while the window-state lock is held, so no pointer into the shared state
    // is used after the lock is released. A missing window gives exists false, and live is true
    // only for nState 1.
    ActiveWindow out;
    const auto lock = CAppContext::LockWndStates();
    const CPlayWndInfo* wnd = CAppContext::GetInstance()->GetLiveWndState(page, window);
    if (!wnd)
        return out;
    out.exists = true;
    out.live = wnd->nState == 1;
    out.window = window;
    out.devId = wnd->lDevID;
    out.channel = wnd->nChannel;
    out.mouseMode = wnd->nMouseMode;
    return out;
}

bool ValidPage(int page)
{
    // CAppContext's nActiveWnd and nPtzSpeed arrays are indexed by page, so every access in this
    // file checks the page first.
    return page >= 0 && page < CAppContext::kLivePages;
}

ActiveWindow ReadActiveWindow(int page)
{
    // An out-of-range page gives a default ActiveWindow. It is not live, so callers post nothing
    // for it.
    if (!ValidPage(page))
        return ActiveWindow();
    // load() reads the active window index once; the window may change afterwards, so each caller
    // works with this snapshot.
    return ReadWindow(page, CAppContext::GetInstance()->nActiveWnd[page].load());
}
} // namespace

CPTZwnd::CPTZwnd(int page, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<CPTZwndClass>()), m_page(page)
{
    ui->setupUi(this);
    CAppContext* ctx = CAppContext::GetInstance();

    ui->btnMoreFunctions->setText(Translate("LiveView.More Functions"));
    ui->btnicon->setCheckable(true);
    ui->FunWidget->hide();
    ui->comFunlist->hide();
    ui->btnMouse->setToolTip(Translate("LiveView.Mouse Simulator"));
    ui->btnZoomInc->setToolTip(Translate("LiveView.Zoom+"));
    ui->btnZoomDec->setToolTip(Translate("LiveView.Zoom-"));
    ui->btnFocusInc->setToolTip(Translate("LiveView.Focus+"));
    ui->btnFocusDec->setToolTip(Translate("LiveView.Focus-"));
    ui->btnApertureInc->setToolTip(Translate("LiveView.Aperture+"));
    ui->btnApertureDec->setToolTip(Translate("LiveView.Aperture-"));
    ui->labStep->setText(Translate("LiveView.Step"));
    // The slider shows the speed the page's commands go out with (connected below, so setting it
    // changes nothing).
    ui->StepSlider->setRange(kMinSpeed, kMaxSpeed);
    ui->StepSlider->setSingleStep(1);
    // With an invalid page the slider keeps its own initial value, and slot_SpeedValueChange
    // writes nothing back.
    if (ValidPage(m_page))
        ui->StepSlider->setValue(ctx->nPtzSpeed[m_page].load());
    ui->StepSlider->setToolTip(QString::number(ui->StepSlider->value()));

    // comFunlistChanged uses the list index directly as the FunWidget stack index. The entries
    // must therefore stay in the order of the stack's pages after the wiper page is removed.
    ui->comFunlist->setIconSize(QSize(1, 24));
    for (const char* key :
         {TEXT_KEY("LiveView.Prewset point"), TEXT_KEY("LiveView.Tour"), TEXT_KEY("LiveView.Pan"),
          TEXT_KEY("LiveView.Scan"), TEXT_KEY("LiveView.Patten"), TEXT_KEY("LiveView.Aux")})
        AddTallEntry(ui->comFunlist, Translate(key));
    // The wiper page stays out of the stack: the list offers no wiper function.
    ui->FunWidget->removeWidget(ui->pageWiper);
    // Auto focus is the seventh entry, index 6.
    AddTallEntry(ui->comFunlist, Translate("LiveView.Auto Fous"));
    // The list and the stack both start on the preset page.
    ui->comFunlist->setCurrentIndex(0);
    ui->FunWidget->setCurrentIndex(0);

    CPTZButtons* pad = ui->btnptz;
    // Each pad button reports its own (code, stop) pair through sig_btnClick, and the panel passes
    // the pair on unchanged.
    for (CPushButton* part : {pad->btnUp, pad->btnDown, pad->btnLeft, pad->btnRight, pad->btnUpLeft,
                              pad->btnUpRight, pad->btnDownLeft, pad->btnDownRight, pad->btnCenter})
        connect(part, &CPushButton::sig_btnClick, this, &CPTZwnd::slot_btnClicked);
    for (QPushButton* lens : {ui->btnZoomInc, ui->btnZoomDec, ui->btnFocusInc, ui->btnFocusDec,
                              ui->btnApertureInc, ui->btnApertureDec}) {
        // Press and release go to one slot, which tells them apart through isDown().
        connect(lens, &QPushButton::pressed, this, &CPTZwnd::slot_btnDecInc);
        connect(lens, &QPushButton::released, this, &CPTZwnd::slot_btnDecInc);
    }
    // A second slot on the same signal, StepValueChanged, updates the tool tip. This one stores
    // the speed.
    connect(ui->StepSlider, &QSlider::valueChanged, this, &CPTZwnd::slot_SpeedValueChange);
    connect(LiveService::Instance(), &LiveService::sig_ptzOnLogicMsgAck, this,
            &CPTZwnd::slot_ptzOnLogicMsgAck);

    // Commands 11, 14 and the pattern commands start at preset 1, cruise 1 and pattern 1.
    ctx->nPtzParam[0] = 1;
    ctx->nPtzParam[1] = 1;
    ctx->nPtzParam[3] = 1;

    // Presets: browse mode (list, Locate, Set) until Set enters edit mode.
    FillNumbers(ui->comPrewset, kPresets);
    FillNumbers(ui->comPrewset2, kPresets);
    ui->btnPrewsetLocate->setToolTip(Translate("LiveView.Locate"));
    ui->btnPrewsetSet->setToolTip(Translate("LiveView.Set preset"));
    ui->btnPrewsetBack->setToolTip(Translate("LiveView.Back"));
    ui->btnPrewsetSave->setToolTip(Translate("LiveView.Save"));
    ui->btnPrewsetDelete->setToolTip(Translate("LiveView.Delete"));
    // Browse mode first, so the edit widgets stay hidden until Set is clicked.
    SetPresetEditMode(false);
    ui->linePrewset->setPlaceholderText(Translate("LiveView.Enter preset name"));
    connect(ui->btnPrewsetLocate, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetLocate_click);
    connect(ui->btnPrewsetSet, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSet_click);
    connect(ui->btnPrewsetBack, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetBack_click);
    connect(ui->btnPrewsetDelete, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetDelete_click);
    connect(ui->btnPrewsetSave, &QPushButton::clicked, this, &CPTZwnd::btnPrewsetSave_click);
    connect(ui->comPrewset, &QComboBox::currentIndexChanged, this, &CPTZwnd::comPrewsetChanged);
    connect(ui->comPrewset2, &QComboBox::currentIndexChanged, this, &CPTZwnd::comPrewset2Changed);

    // Cruises and their editor, a window of its own.
    FillNumbers(ui->comTour, kCruises);
    ui->btnTourstart->setCheckable(true);
    ui->btnTourstart->setToolTip(Translate("LiveView.start"));
    ui->btnTourCruise->setToolTip(Translate("LiveView.Cruise config"));
    m_cruiseEditor = std::make_unique<CToollistdialog>(m_page);
    m_cruiseEditor->resize(468, 387);
    // Modal, so the panel's own controls cannot change the cruise while exec() runs the editor.
    m_cruiseEditor->setModal(true);
    connect(ui->comTour, &QComboBox::currentIndexChanged, this, &CPTZwnd::comTourChanged);
    connect(m_cruiseEditor.get(), &CToollistdialog::sig_comTourIDChanged, this,
            &CPTZwnd::slot_comTourIDChanged);
    connect(m_cruiseEditor.get(), &CToollistdialog::sig_upTourname, this, &CPTZwnd::slot_upTourname);
    connect(ui->btnTourstart, &QPushButton::clicked, this, &CPTZwnd::btnTourstart_click);
    connect(ui->btnTourCruise, &QPushButton::clicked, this, &CPTZwnd::btnTourCruise_click);

    // Pan, scan, pattern, aux, wiper and auto focus.
    ui->btnPanstart->setToolTip(Translate("LiveView.Pan start"));
    ui->btnScanleft->setToolTip(Translate("LiveView.Set left"));
    ui->btnScanright->setToolTip(Translate("LiveView.Set right"));
    ui->btnScanstart->setToolTip(Translate("LiveView.Scan start"));
    ui->btnPattenset->setToolTip(Translate("LiveView.Start Set Patten"));
    ui->btnPattenstart->setToolTip(Translate("LiveView.Start Patten"));
    ui->btnOpenAux->setToolTip(Translate("LiveView.Open Aux"));
    ui->btnWiperstart->setToolTip(Translate("LiveView.Start Wiper"));
    ui->btnAutoFous->setToolTip(Translate("LiveView.Auto Fous"));
    for (QPushButton* toggle : {ui->btnPanstart, ui->btnScanleft, ui->btnScanright, ui->btnScanstart,
                                ui->btnPattenset, ui->btnPattenstart, ui->btnOpenAux, ui->btnWiperstart})
        toggle->setCheckable(true);
    FillNumbers(ui->comPatten, kPatterns);
    connect(ui->comPatten, &QComboBox::currentIndexChanged, this, &CPTZwnd::comPattenChanged);
    ui->labAuxOrder->setText(Translate("LiveView.Aux Order"));
    // Only digits pass the validator, so lineAuxChange's toInt sees a number or an empty text.
    ui->lineAuxOrder->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), ui->lineAuxOrder));
    connect(ui->lineAuxOrder, &QLineEdit::textChanged, this, &CPTZwnd::lineAuxChange);
    connect(ui->btnPanstart, &QPushButton::clicked, this, &CPTZwnd::btnPanstart_click);
    connect(ui->btnScanleft, &QPushButton::clicked, this, &CPTZwnd::btnScanleft_click);
    connect(ui->btnScanright, &QPushButton::clicked, this, &CPTZwnd::btnScanright_click);
    connect(ui->btnScanstart, &QPushButton::clicked, this, &CPTZwnd::btnScanstart_click);
    connect(ui->btnPattenset, &QPushButton::clicked, this, &CPTZwnd::btnPattenset_click);
    connect(ui->btnPattenstart, &QPushButton::clicked, this, &CPTZwnd::btnPattenstart_click);
    connect(ui->btnOpenAux, &QPushButton::clicked, this, &CPTZwnd::btnOpenAux_click);
    connect(ui->btnWiperstart, &QPushButton::clicked, this, &CPTZwnd::btnWiperstart_click);
    connect(ui->btnAutoFous, &QPushButton::clicked, this, &CPTZwnd::btnAutoFous_click);

    ui->btnMouse->setCheckable(true);
    connect(ui->comFunlist, &QComboBox::currentIndexChanged, this, &CPTZwnd::comFunlistChanged);
    connect(ui->StepSlider, &QSlider::valueChanged, this, &CPTZwnd::StepValueChanged);
    connect(ui->btnMoreFunctions, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    connect(ui->btnicon, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    // A signal-to-signal connection: the click is forwarded as sig_btnMouse. The button's checked
    // state is later corrected through ToggleMouseBtn or SetCurrentWnd.
    connect(ui->btnMouse, &QPushButton::clicked, this, &CPTZwnd::sig_btnMouse);

    // Until the page reports a change, the controls follow the window that is active now: a page
    // that plays nothing yet shows them disabled.
    if (ValidPage(m_page))
        SetCurrentWnd(ctx->nActiveWnd[m_page].load());
}

CPTZwnd::~CPTZwnd() = default;

QString CPTZwnd::GetItemName(const QString& text)
{
    return PtzItemName(text);
}

// ---- Commands ---------------------------------------------------------------------------------------

void CPTZwnd::slot_btnClicked(int nCommand, int nStop)
{
    // Speed 0: the handle takes the page's speed.
    CRealPlayHandle::GetInstance()->SendPtzCommand(m_page, nCommand, nStop, 0);
}

void CPTZwnd::slot_btnDecInc()
{
    // Finds the lens button that sent the signal. pressed arrives while isDown() is true, so the
    // command starts with stop 0; released arrives with isDown() false and sends the same code
    // with stop 1. Example: holding Focus+ sends (6, 0), letting go sends (6, 1). A sender not in
    // the table sends nothing.
    const QObject* from = sender();
    const std::pair<const QPushButton*, int> lenses[] = {
        {ui->btnZoomInc, kZoomInc},   {ui->btnZoomDec, kZoomDec},     {ui->btnFocusInc, kFocusInc},
        {ui->btnFocusDec, kFocusDec}, {ui->btnApertureInc, kIrisInc}, {ui->btnApertureDec, kIrisDec}};
    for (const auto& [button, code] : lenses) {
        if (button == from) {
            slot_btnClicked(code, button->isDown() ? 0 : 1);
            return;
        }
    }
}

void CPTZwnd::slot_SpeedValueChange(int nValue)
{
    // Commands sent with speed 0 take this stored value, as the note in slot_btnClicked says.
    if (ValidPage(m_page))
        CAppContext::GetInstance()->nPtzSpeed[m_page] = nValue;
}

void CPTZwnd::StepValueChanged(int value)
{
    ui->StepSlider->setToolTip(QString::number(value));
}

// ---- Function area ----------------------------------------------------------------------------------

void CPTZwnd::btnMoreFunctions_click()
{
    // A click on btnicon has toggled it already; one on the text button toggles it here.
    if (sender() == ui->btnMoreFunctions)
        ui->btnicon->setChecked(!ui->btnicon->isChecked());
    // btnicon's checked state is the one record of whether the area is open. Both buttons reach
    // this line with that state already updated.
    const bool show = ui->btnicon->isChecked();
    ui->FunWidget->setVisible(show);
    ui->comFunlist->setVisible(show);
    emit sig_MoreFunctions();
}

void CPTZwnd::comFunlistChanged(int index)
{
    ui->FunWidget->setCurrentIndex(index);
}

void CPTZwnd::ToggleMouseBtn()
{
    ui->btnMouse->setChecked(!ui->btnMouse->isChecked());
}

// ---- Presets ----------------------------------------------------------------------------------------

void CPTZwnd::comPrewsetChanged(int index)
{
    // Index 0 is preset 1, so nPtzParam[0] holds the preset number that Locate goes to.
    CAppContext::GetInstance()->nPtzParam[0] = index + 1;
}

void CPTZwnd::comPrewset2Changed(int index)
{
    // The number list of edit mode drives the browse list, so Save and Delete act on the same
    // index. The name line shows that item's name part, which is empty for a plain number.
    ui->comPrewset->setCurrentIndex(index);
    ui->linePrewset->setText(GetItemName(ui->comPrewset->currentText()));
}

void CPTZwnd::btnPrewsetLocate_click()
{
    // Goes to the preset held in nPtzParam[0], which comPrewsetChanged keeps in step with the
    // list.
    slot_btnClicked(kGotoPreset, 0);
}

void CPTZwnd::btnPrewsetSet_click()
{
    // Carries the browse selection into edit mode: the name line gets the item's name part, and
    // comPrewset2 gets the same index.
    ui->linePrewset->setText(GetItemName(ui->comPrewset->currentText()));
    ui->comPrewset2->setCurrentIndex(ui->comPrewset->currentIndex());
    SetPresetEditMode(true);
}

void CPTZwnd::SetPresetEditMode(bool edit)
{
    // Each widget is shown only in its own mode, so exactly one of the two sets is visible.
    const std::initializer_list<QWidget*> browse{ui->comPrewset, ui->btnPrewsetLocate, ui->btnPrewsetSet};
    const std::initializer_list<QWidget*> editing{ui->comPrewset2, ui->linePrewset, ui->btnPrewsetBack,
                                                  ui->btnPrewsetSave, ui->btnPrewsetDelete};
    for (QWidget* w : browse)
        w->setVisible(!edit);
    for (QWidget* w : editing)
        w->setVisible(edit);
}

void CPTZwnd::btnPrewsetBack_click()
{
    SetPresetEditMode(false);
}

void CPTZwnd::PostPresetRequest(int id, int presetNo, const QString& name, const QString& previousText)
{
    // The active window is read again at send time. If it is not live, nothing is posted.
    const ActiveWindow active = ReadActiveWindow(m_page);
    if (!active.live)
        return;
    // When the handle refuses PTZ for this channel, the item gets previousText back at once and
    // nothing is posted.
    if (!CRealPlayHandle::GetInstance()->MayDrivePtz(active.devId, active.channel)) {
        ui->comPrewset->setItemText(presetNo - 1, previousText);
        return;
    }
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.kind = MSG_KIND_REQUEST;
    // Parameter 0 is the channel, 6 the device and 7 the preset number. A save also carries the
    // slider speed and kPresetDwell.
    msg.param[0] = active.channel;
    msg.param[6] = active.devId;
    msg.param[7] = presetNo;
    if (id == MSG_PTZ_SET_PRESET) {
        msg.param[1] = ui->StepSlider->value();
        msg.param[2] = kPresetDwell;
    }
    // The device keeps 31 bytes of a name; the text field holds 255 and a zero.
    const QByteArray bytes =
        PresetNameBytes(name.isEmpty() ? QString::number(presetNo) : name, kPresetNameMaxBytes);
    // The message starts zeroed, so every byte after the copied name stays zero.
    std::memcpy(msg.text1, bytes.constData(), size_t(bytes.size()));
    // The window index rides along in context.
    msg.context = active.window;
    // A failed post leaves no pending entry, so no answer will touch the item.
    if (PostLogicMsg(&msg) != 0)
        return;
    // At the bound, the entry with the lowest request number goes first, because std::map keeps
    // its keys in order.
    if (m_pendingPresets.size() >= kMaxPendingPresets)
        m_pendingPresets.erase(m_pendingPresets.begin());
    // Stored under msg.seq as it stands after the post; OnPtzMsgAck looks the entry up by
    // request.seq.
    m_pendingPresets[msg.seq] = PendingPreset{active.devId, active.channel, presetNo - 1, previousText};
}

void CPTZwnd::btnPrewsetSave_click()
{
    const int index = ui->comPrewset2->currentIndex();
    ui->comPrewset->setCurrentIndex(index);
    const QString previous = ui->comPrewset->itemText(index);
    // The list shows what the device will keep of the name.
    const QString name = QString::fromUtf8(PresetNameBytes(ui->linePrewset->text(), kPresetNameMaxBytes));
    // The item changes before any answer arrives. For index 11 and the name "Door", the list shows
    // "12 Door", and previous keeps the old text in case the device refuses.
    ui->comPrewset->setItemText(index, ui->comPrewset2->currentText() + QLatin1Char(' ') + name);
    PostPresetRequest(MSG_PTZ_SET_PRESET, index + 1, name, previous);
    SetPresetEditMode(false);
}

void CPTZwnd::btnPrewsetDelete_click()
{
    const int index = ui->comPrewset2->currentIndex();
    ui->comPrewset->setCurrentIndex(index);
    const QString previous = ui->comPrewset->itemText(index);
    // Delete shows the plain number at once; the name from the line still goes with the request.
    ui->comPrewset->setItemText(index, ui->comPrewset2->currentText());
    PostPresetRequest(MSG_PTZ_DEL_PRESET, index + 1, ui->linePrewset->text(), previous);
    SetPresetEditMode(false);
}

void CPTZwnd::RequestPresetList(int devId, int channel)
{
    const std::string key = ChannelKey(devId, channel);
    // A read goes out at most once per channel while it is pending, and never when the data
    // manager already holds the list.
    if (CDataManager::GetInstance()->HasPtzPresets(key) || m_presetReads.count(key))
        return;
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_PTZ_GET_PRESETS;
    msg.kind = MSG_KIND_REQUEST;
    msg.param[0] = channel;
    msg.param[6] = devId;
    // Only a posted read is marked pending; OnPtzMsgAck clears the mark when the answer comes.
    if (PostLogicMsg(&msg) == 0)
        m_presetReads.insert(key);
}

void CPTZwnd::SetPresetItemText(PTZ_PRESET preset)
{
    // byPresetNo counts from 1. A 0, or a number past the list's end, is ignored.
    const int index = preset.byPresetNo - 1;
    if (index < 0 || index >= ui->comPrewset->count())
        return;
    // strnlen limits the name to the field, so a name that fills szName without a zero is still
    // read only up to the field's end.
    const QString name = QString::fromUtf8(preset.szName, int(strnlen(preset.szName, sizeof preset.szName)));
    ui->comPrewset->setItemText(index, PtzItemText(preset.byPresetNo, name));
}

void CPTZwnd::SetPlainPresetNumbers()
{
    // Every item goes back to its number, item 0 to "1" and so on, which drops all names.
    for (int i = 0; i < ui->comPrewset->count(); ++i)
        ui->comPrewset->setItemText(i, QString::number(i + 1));
}

void CPTZwnd::UpdatePresetList(int nWnd)
{
    // A window that is not live, or a device the data manager does not know, gets plain numbers.
    // For other families the list keeps whatever it shows. For the names-keeping family, the
    // stored block replaces the texts only once the data manager has read it.
    const ActiveWindow wnd = ReadWindow(m_page, nWnd);
    if (!wnd.live) {
        SetPlainPresetNumbers();
        return;
    }
    CDataManager* mgr = CDataManager::GetInstance();
    int family = 0;
    {
        // The device reference lives only inside this block; only devcFac is copied out.
        DeviceRef device(mgr->GetDevice(wnd.devId));
        if (!device) {
            SetPlainPresetNumbers();
            return;
        }
        family = device->devcFac;
    }
    if (family != kFamilyPresetNames)
        return;
    auto block = std::make_unique<PTZ_PRESET_BLOCK>();
    if (!mgr->GetPtzPresets(ChannelKey(wnd.devId, wnd.channel), block.get()))
        return; // the channel's list was never read: the texts stay
    // Numbers first, so no name of a channel shown before stays beside this channel's names.
    SetPlainPresetNumbers();
    for (int i = 0; i < block->nCount; ++i)
        SetPresetItemText(block->presets[i]);
}

// ---- Cruises ----------------------------------------------------------------------------------------

void CPTZwnd::comTourChanged(int index)
{
    // Cruise number: index 0 is cruise 1.
    CAppContext::GetInstance()->nPtzParam[1] = index + 1;
}

void CPTZwnd::btnTourstart_click()
{
    // Checked starts the cruise (stop 0) and unchecked stops it (stop 1). While it runs, the
    // function list and the cruise choice are locked.
    const bool on = ui->btnTourstart->isChecked();
    ui->btnTourstart->setToolTip((on ? Translate("LiveView.stop") : Translate("LiveView.start")));
    ui->comFunlist->setEnabled(!on);
    ui->comTour->setEnabled(!on);
    slot_btnClicked(kCruise, on ? 0 : 1);
}

void CPTZwnd::btnTourCruise_click()
{
    // The editor gets the cruise number and name before the live check, so they are set even when
    // the editor is not opened.
    m_cruiseEditor->SetCurrentTour(ui->comTour->currentIndex());
    m_cruiseEditor->SetTourName(GetItemName(ui->comTour->currentText()));
    const ActiveWindow active = ReadActiveWindow(m_page);
    // The editor opens only for a live window of a device the data manager knows.
    if (!active.live)
        return;
    {
        DeviceRef device(CDataManager::GetInstance()->GetDevice(active.devId));
        if (!device)
            return;
    }
    m_cruiseEditor->SetChannel(active.window, active.devId, active.channel);
    // exec() blocks in a modal loop until the editor is closed.
    m_cruiseEditor->exec();
}

void CPTZwnd::slot_comTourIDChanged(int index)
{
    // The editor switched cruise, so its name field takes the name part of that comTour item.
    m_cruiseEditor->SetTourName(GetItemName(ui->comTour->itemText(index)));
}

void CPTZwnd::slot_upTourname(int index, const QString& name)
{
    // An index outside comTour is ignored. Otherwise the item becomes "number name": index 2 with
    // "Gate" becomes "3 Gate".
    if (index < 0 || index >= ui->comTour->count())
        return;
    ui->comTour->setCurrentIndex(index);
    ui->comTour->setItemText(index, QString::number(index + 1) + QLatin1Char(' ') + name);
}

// ---- Pan, scan, pattern, aux, auto focus --------------------------------------------------------------

void CPTZwnd::btnPanstart_click()
{
    // The check state only changes the tool tip and the list lock; the command sent is always kPan
    // with stop 0.
    const bool on = ui->btnPanstart->isChecked();
    ui->btnPanstart->setToolTip((on ? Translate("LiveView.Pan stop") : Translate("LiveView.Pan start")));
    ui->comFunlist->setEnabled(!on);
    // The handle sends pan stop instead while the channel's status shows pan running.
    slot_btnClicked(kPan, 0);
}

void CPTZwnd::btnScanleft_click()
{
    // The left limit cannot be taken back while a right limit is set.
    if (!ui->btnScanleft->isChecked() && ui->btnScanright->isChecked()) {
        ui->btnScanleft->setChecked(true);
        return;
    }
    // The click has already flipped the checked state. Only setting a limit sends a command;
    // unchecking the left limit sends nothing.
    if (ui->btnScanleft->isChecked())
        slot_btnClicked(kScanLeft, 0);
}

void CPTZwnd::btnScanright_click()
{
    // No right limit before a left one.
    if (ui->btnScanright->isChecked() && !ui->btnScanleft->isChecked()) {
        // Undoes the check the click just made.
        ui->btnScanright->setChecked(false);
        return;
    }
    if (ui->btnScanright->isChecked())
        slot_btnClicked(kScanRight, 0);
}

void CPTZwnd::btnScanstart_click()
{
    // While a scan runs, the two limits cannot be changed. Checked sends stop 0, unchecked sends
    // stop 1.
    const bool on = ui->btnScanstart->isChecked();
    ui->btnScanstart->setToolTip((on ? Translate("LiveView.Scan stop") : Translate("LiveView.Scan start")));
    ui->comFunlist->setEnabled(!on);
    ui->btnScanleft->setEnabled(!on);
    ui->btnScanright->setEnabled(!on);
    slot_btnClicked(kScan, on ? 0 : 1);
}

void CPTZwnd::btnPattenset_click()
{
    const bool on = ui->btnPattenset->isChecked();
    ui->btnPattenset->setToolTip(
        (on ? Translate("LiveView.Stop Set Patten") : Translate("LiveView.Start Set Patten")));
    ui->comFunlist->setEnabled(!on);
    ui->comPatten->setEnabled(!on);
    ui->btnPattenstart->setEnabled(!on);
    // While recording, the pattern choice and the run button are locked.
    slot_btnClicked(on ? kPatternRecordStart : kPatternRecordEnd, 0);
}

void CPTZwnd::btnPattenstart_click()
{
    // Checked runs the pattern in nPtzParam[3] with stop 0; unchecked stops it with stop 1.
    const bool on = ui->btnPattenstart->isChecked();
    ui->btnPattenstart->setToolTip(
        (on ? Translate("LiveView.Stop Patten") : Translate("LiveView.Start Patten")));
    ui->comFunlist->setEnabled(!on);
    ui->comPatten->setEnabled(!on);
    slot_btnClicked(kPattern, on ? 0 : 1);
}

void CPTZwnd::comPattenChanged(int index)
{
    // Pattern number: index 0 is pattern 1.
    CAppContext::GetInstance()->nPtzParam[3] = index + 1;
}

void CPTZwnd::lineAuxChange(const QString& text)
{
    // toInt gives 0 for an empty text or one too large for an int, so nPtzParam[2] is 0 in those
    // cases.
    CAppContext::GetInstance()->nPtzParam[2] = text.toInt();
}

void CPTZwnd::btnOpenAux_click()
{
    // An empty aux number sends nothing; the click is undone and a notice is shown.
    if (ui->lineAuxOrder->text().isEmpty()) {
        // Nothing was switched, so the button does not show aux on.
        ui->btnOpenAux->setChecked(!ui->btnOpenAux->isChecked());
        ShowNotice(Translate("LiveView.Please input a command number!"));
        return;
    }
    const bool on = ui->btnOpenAux->isChecked();
    ui->btnOpenAux->setToolTip((on ? Translate("LiveView.Close Aux") : Translate("LiveView.Open Aux")));
    ui->comFunlist->setEnabled(!on);
    ui->lineAuxOrder->setEnabled(!on);
    // Checked opens aux with the number in nPtzParam[2] (stop 0); unchecked closes it (stop 1).
    slot_btnClicked(kAux, on ? 0 : 1);
}

void CPTZwnd::btnWiperstart_click()
{
    // The wiper page is never shown; its button only mirrors the channel's wiper flag.
}

void CPTZwnd::btnAutoFous_click()
{
    // A one-shot command with no toggle, always stop 0.
    slot_btnClicked(kAutoFocus, 0);
}

// ---- Following the active window --------------------------------------------------------------------

void CPTZwnd::EnableControls(bool bEnable, int nDevFac)
{
    ui->btnMouse->setEnabled(bEnable);
    ui->btnptz->setEnabled(bEnable);
    for (QPushButton* lens : {ui->btnZoomInc, ui->btnZoomDec, ui->btnFocusInc, ui->btnFocusDec,
                              ui->btnApertureInc, ui->btnApertureDec})
        lens->setEnabled(bEnable);
    ui->btnMoreFunctions->setEnabled(bEnable);
    // The function area stays disabled for the family without function pages, whatever bEnable
    // says; every other widget follows bEnable alone.
    ui->FunWidget->setEnabled(nDevFac == kFamilyNoFunctions ? false : bEnable);
}

void CPTZwnd::ClearToggles(bool withCentre)
{
    // btnPattenset and the scan limits are not in this list; they keep their state.
    for (QPushButton* toggle : {ui->btnTourstart, ui->btnPanstart, ui->btnPattenstart, ui->btnScanstart,
                                ui->btnOpenAux, ui->btnWiperstart})
        toggle->setChecked(false);
    if (withCentre)
        ui->btnptz->btnCenter->setBtnChecked(false);
}

void CPTZwnd::SetCurrentWnd(int nWnd)
{
    // An unknown window changes nothing.
    const ActiveWindow wnd = ReadWindow(m_page, nWnd);
    if (!wnd.exists)
        return;
    // The panel offers steering the camera and changing its presets and cruises where the user may.
    if (!wnd.live || !UserRights::MaySteer(wnd.devId, wnd.channel)) {
        // A window that is not live, or a channel the user may not steer, gets everything disabled
        // and every toggle cleared. The preset list goes back to numbers and forgets its channel,
        // so the next channel also starts from numbers.
        EnableControls(false, 0);
        ClearToggles(true);
        SyncToggleInputs();
        m_presetChannel.clear();
        SetPlainPresetNumbers();
        return;
    }
    // An unknown device is enabled like a names-keeping one, but known stays false, so no preset
    // read is posted for it.
    int family = kFamilyPresetNames; // a device the data manager does not know
    bool known = false;
    CDataManager* mgr = CDataManager::GetInstance();
    {
        DeviceRef device(mgr->GetDevice(wnd.devId));
        if (device) {
            family = device->devcFac;
            known = true;
        }
    }
    EnableControls(true, family);
    // Toggles are cleared first, so only what the stored status shows ends up checked.
    ClearToggles(true);
    // The preset list shows this channel's names, never those of the channel shown before; a channel
    // of a family that keeps names has them read once.
    const std::string key = ChannelKey(wnd.devId, wnd.channel);
    // Only a change of channel resets the names to numbers. Staying on the same channel keeps the
    // current texts when the stored list is missing.
    if (key != m_presetChannel) {
        SetPlainPresetNumbers();
        m_presetChannel = key;
    }
    UpdatePresetList(nWnd);
    if (known && family == kFamilyPresetNames)
        RequestPresetList(wnd.devId, wnd.channel);
    PTZ_STATUS status;
    // A 0 return means a status is stored; without one, the toggles stay cleared. The switch has
    // no Pan case, so a running pan is not shown after a window change.
    if (mgr->GetPtzStatus(key, &status) == 0) {
        switch (ToggleOfFunction(status.nFunction, false)) {
        case PtzToggle::Scan:
            ui->btnScanstart->setChecked(true);
            break;
        case PtzToggle::Pattern:
            ui->btnPattenstart->setChecked(true);
            break;
        case PtzToggle::Cruise:
            ui->btnTourstart->setChecked(true);
            break;
        case PtzToggle::PadCentre:
            ui->btnptz->btnCenter->setBtnChecked(true);
            break;
        default:
            break;
        }
        // Aux and wiper come from their own flags, apart from the running function.
        ui->btnOpenAux->setChecked(status.bAuxOn != 0);
        ui->btnWiperstart->setChecked(status.bWiperOn != 0);
    }
    // The mouse button is checked only for mouse mode 1.
    ui->btnMouse->setChecked(wnd.mouseMode == 1);
    // Runs last, so the locks and tool tips match the toggles just set.
    SyncToggleInputs();
}

void CPTZwnd::SyncToggleInputs()
{
    // Reads every toggle's current state; the locks below are derived only from these.
    const bool cruise = ui->btnTourstart->isChecked(), pan = ui->btnPanstart->isChecked(),
               scan = ui->btnScanstart->isChecked(), recording = ui->btnPattenset->isChecked(),
               pattern = ui->btnPattenstart->isChecked(), aux = ui->btnOpenAux->isChecked(),
               wiper = ui->btnWiperstart->isChecked();
    // While a function runs or a pattern is recorded the user cannot leave its page.
    ui->comFunlist->setEnabled(!(cruise || pan || scan || recording || pattern || aux || wiper));
    // Each lock below belongs to one toggle: the cruise locks the cruise choice, a scan its
    // limits, recording or a running pattern the pattern choice, recording the run button, and aux
    // its number field.
    ui->comTour->setEnabled(!cruise);
    ui->btnScanleft->setEnabled(!scan);
    ui->btnScanright->setEnabled(!scan);
    ui->comPatten->setEnabled(!(recording || pattern));
    ui->btnPattenstart->setEnabled(!recording);
    ui->lineAuxOrder->setEnabled(!aux);
    ui->btnTourstart->setToolTip(cruise ? Translate("LiveView.stop") : Translate("LiveView.start"));
    ui->btnPanstart->setToolTip(pan ? Translate("LiveView.Pan stop") : Translate("LiveView.Pan start"));
    ui->btnScanstart->setToolTip(scan ? Translate("LiveView.Scan stop") : Translate("LiveView.Scan start"));
    ui->btnPattenstart->setToolTip(pattern ? Translate("LiveView.Stop Patten")
                                           : Translate("LiveView.Start Patten"));
    ui->btnOpenAux->setToolTip(aux ? Translate("LiveView.Close Aux") : Translate("LiveView.Open Aux"));
}

// ---- Answers ----------------------------------------------------------------------------------------

void CPTZwnd::slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t response)
{
    // Takes both messages by value, as the signal delivers them, and hands them on by reference.
    OnPtzMsgAck(request, response);
}

void CPTZwnd::OnPtzMsgAck(const Inner_Msg_t& request, Inner_Msg_t& response)
{
    // The device and channel come from the request. The panel changes only when the page's active
    // window still plays that channel.
    const PtzChannelRequest asked = PtzChannelRequest::Unpack(request);
    const int devId = asked.devId;
    const int channel = asked.channel;
    const ActiveWindow active = ReadActiveWindow(m_page);
    const bool activeShowsChannel = active.live && active.devId == devId && active.channel == channel;
    switch (request.id) {
    case MSG_PTZ_GET_PRESETS:
        // A failed read is asked again the next time the channel's window becomes active.
        m_presetReads.erase(ChannelKey(devId, channel));
        // A finished read also goes on to the preset handling, so the names appear once the list
        // arrives.
        [[fallthrough]];
    case MSG_PTZ_SET_PRESET:
    case MSG_PTZ_DEL_PRESET: {
        // A refused save or delete leaves the preset on the device as it was: its item shows that again.
        const auto pending = m_pendingPresets.find(request.seq);
        if (pending != m_pendingPresets.end()) {
            // The entry is removed whatever the result. Its text is put back only for a nonzero
            // result, and only when the active window still shows the request's channel and the
            // index is in range.
            const PendingPreset p = pending->second;
            m_pendingPresets.erase(pending);
            if (response.result != 0 && activeShowsChannel && p.devId == devId && p.channel == channel &&
                p.index >= 0 && p.index < ui->comPrewset->count())
                ui->comPrewset->setItemText(p.index, p.previousText);
        }
        // The names follow when the page's active window shows the channel.
        if (activeShowsChannel)
            UpdatePresetList(active.window);
        break;
    }
    case MSG_PTZ_GET_CRUISES:
    case MSG_PTZ_ADD_CRUISE_POINT:
    case MSG_PTZ_DEL_CRUISE_POINT:
        // Cruise answers go to the editor, which keeps its own state.
        m_cruiseEditor->OnPtzMsgAck(request, response);
        break;
    case MSG_PTZ_CONTROL: {
        // The toggles show the running function of the channel in this page's active window only.
        if (!ChangesPtzFunction(asked.code) || !activeShowsChannel)
            break;
        PTZ_STATUS status;
        // With no stored status, every toggle goes off.
        if (CDataManager::GetInstance()->GetPtzStatus(ChannelKey(devId, channel), &status) != 0) {
            ClearToggles(true);
            break;
        }
        // At most one of the four run toggles ends up checked, and aux and wiper are unchecked
        // after every function change.
        const PtzToggle running = ToggleOfFunction(status.nFunction, true);
        ui->btnTourstart->setChecked(running == PtzToggle::Cruise);
        ui->btnPanstart->setChecked(running == PtzToggle::Pan);
        ui->btnPattenstart->setChecked(running == PtzToggle::Pattern);
        ui->btnScanstart->setChecked(running == PtzToggle::Scan);
        ui->btnOpenAux->setChecked(false);
        ui->btnWiperstart->setChecked(false);
        break;
    }
    default:
        break;
    }
    // Every answer ends here, so the locks and tool tips follow any toggle changed above.
    SyncToggleInputs();
}
