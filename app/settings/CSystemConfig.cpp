/*
 * Builds and runs the system settings dialog: a column of navigation buttons beside a scroll area
 * that stacks seven section group boxes, with Apply, Save and Cancel buttons below. The
 * constructor builds the form, styles it, fills the controls from the application context through
 * ShowValues, and only then connects the signals. Values reads every control back into one
 * SystemConfigValues. SaveConfig hands those values to SaveSystemConfig and reports the outcome;
 * backup and restore go through ConfigBackup in the same value form. The alarm sounds live in
 * m_sounds, indexed by alarm type code, and the single sound path field shows the entry of the
 * selected type.
 */
#include "CSystemConfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "AlarmSoundPlayer.h"
#include "AutostartEntry.h"
#include "CAppContext.h"
#include "CFileLineEdit.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "ComboRowIcon.h"
#include "ConfigBackupRules.h"
#include "FileChooser.h"
#include "NamedWidget.h"
#include "SafeFile.h"
#include "SkinStyleSheet.h"
#include "UnwrittenFiles.h"

using namespace SystemConfigRules;

namespace {

// Each navigation button has this fixed width; FitNavCaptions also fits the captions to it.
constexpr int kNavWidth = 150;
constexpr int kNavHeight = 50;
constexpr int kNavTextMarginPx = 8; // the button's border and padding beside its caption
constexpr int kRowHeight = 23;
constexpr int kButtonWidth = 75;
constexpr int kFieldMaxWidth = 200;

// Section captions, shared by the navigation buttons and the group boxes.
const char* const kSectionKeys[CSystemConfig::kSections] = {
    TEXT_KEY("Main.Basic Config"),        TEXT_KEY("Main.Alarm Setting"), TEXT_KEY("Main.Device Manager"),
    TEXT_KEY("Main.System And Language"), TEXT_KEY("Main.Record store"),  TEXT_KEY("Main.Logs Config"),
    TEXT_KEY("Main.Buckup/Restore"),
};
// Object names of the navigation buttons, in the same section order as kSectionKeys and m_groups.
const char* const kNavNames[CSystemConfig::kSections] = {
    "btnBasic", "btnAlarm", "btnDeviceManager", "btnSystemAndLanguage", "btnRecord", "btnLogs", "btnBuckOrRe",
};
// Group box object names. Group(index) picks its name from here, so the order must match
// kSectionKeys.
const char* const kGroupNames[CSystemConfig::kSections] = {
    "grbBasic", "grbAlarm", "grbDeviceManager", "grbSystemAndLanguage", "grbRecord", "grbLogs", "grbBuckOrRe",
};

// Makes a named child label with a translated caption and the common row height, so every row of
// the form lines up.
QLabel* Label(QWidget* parent, const char* name, const char* key)
{
    auto* label = Named<QLabel>(parent, name);
    label->setText(Translate(key));
    label->setMinimumHeight(kRowHeight);
    return label;
}

// Same as Label, for a check box whose caption is the translated key.
QCheckBox* Check(QWidget* parent, const char* name, const char* key)
{
    auto* box = Named<QCheckBox>(parent, name);
    box->setText(Translate(key));
    box->setMinimumHeight(kRowHeight);
    return box;
}

// Makes a named combo box with the row height and hands it to SetComboRowHeight. Callers fill it
// with AddItem.
QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* combo = Named<QComboBox>(parent, name);
    combo->setMinimumHeight(kRowHeight);
    SetComboRowHeight(combo);
    return combo;
}

// Every item carries ComboRowIcon. Without data the item holds an invalid QVariant, which
// AlarmTypeCode turns into -1; combos filled without data are read by index instead.
void AddItem(QComboBox* combo, const QString& text, const QVariant& data = QVariant())
{
    combo->addItem(ComboRowIcon(), text, data);
}

// Spin box ranging from 0 to high. QSpinBox clamps any value ShowValues sets outside that range.
QSpinBox* Spin(QWidget* parent, const char* name, int high)
{
    auto* spin = Named<QSpinBox>(parent, name);
    spin->setRange(0, high);
    spin->setMinimumHeight(kRowHeight);
    return spin;
}

// The box is made without a parent and gets one when BuildForm adds it to the sections layout.
// Only the device manager box (index 2) is drawn with a frame; all others are flat.
QGroupBox* Group(int index)
{
    auto* box = new QGroupBox;
    box->setObjectName(QLatin1String(kGroupNames[index]));
    box->setTitle(Translate(kSectionKeys[index]));
    box->setFlat(index != 2);
    return box;
}

// Checks the button of a group whose value matches, or none of them.
void CheckOne(QButtonGroup* group, QAbstractButton* on)
{
    // Checking a button of an exclusive group unchecks the others, so a match needs nothing more.
    if (on) {
        on->setChecked(true);
        return;
    }
    // An exclusive QButtonGroup will not let its checked button be unchecked. Exclusivity is
    // lifted while all buttons are cleared, then restored. Values later reads an all-clear group
    // as -1.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

CSystemConfig::CSystemConfig(QWidget* parent, SystemConfigHost host)
    : CTitleDialog(parent, true), m_host(std::move(host))
{
    m_context = CAppContext::GetInstance();
    // With no autostart entry from the host, the dialog owns an XDG entry for this executable.
    // From here on m_host.autostart is never null.
    if (!m_host.autostart) {
        m_ownAutostart = std::make_unique<XdgAutostartEntry>(QCoreApplication::applicationFilePath());
        m_host.autostart = m_ownAutostart.get();
    }
    m_sound = new AlarmSoundPlayer(this);

    // The form is 800 by 600 pixels inside the title dialog frame.
    QWidget* form = addInnerForm(QSize(800, 600));
    BuildForm(form);
    setTitle(Translate("Main.System Config"));
    // The first section starts lit, matching the scroll position 0.
    SetNavStyle(0);
    // The skin's sheet for the controls of the sections; the navigation buttons carry their own.
    form->setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/systemconfigsheet.qss")));
    // The captions are fitted after the sheet is set: ensurePolished inside makes the font metrics
    // come from the styled font.
    FitNavCaptions();

    // The values come from the context, plus the skin saved under the context's config path.
    ShowValues(ValuesFromContext(*m_context, SavedSkin(m_context->ConfigPath())));
    lineSoundPath->fileMode = 1;
    // The replay time row is built and read by Values, but it is never shown.
    Timewnd->hide();

    // The animation drives the scroll bar's value property. slo_valueChang tests m_animation for
    // null, so scroll changes before this point are harmless.
    m_animation = new QPropertyAnimation(m_scrollArea->verticalScrollBar(), "value", this);
    // Connect comes last, so the filling done by ShowValues above reaches no slot. ShowValues
    // calls the slots it needs itself.
    Connect();
}

CSystemConfig::~CSystemConfig() = default;

void CSystemConfig::BuildForm(QWidget* form)
{
    auto* root = new QVBoxLayout(form);
    root->setContentsMargins(9, 9, 9, 9);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* nav = new QVBoxLayout;
    nav->setSpacing(0);
    // Buttons have fixed sizes and no spacing, so the column is a stack of 150 by 50 tiles with a
    // stretch below.
    for (int i = 0; i < kSections; ++i) {
        m_navButtons[i] = Named<QPushButton>(form, kNavNames[i]);
        m_navButtons[i]->setText(Translate(kSectionKeys[i]));
        m_navButtons[i]->setFixedSize(kNavWidth, kNavHeight);
        nav->addWidget(m_navButtons[i]);
    }
    nav->addStretch(1);
    body->addLayout(nav);

    m_scrollArea = Named<QScrollArea>(form, "scrollArea");
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // A minimum content height keeps the area scrollable, so the last sections can reach the top
    // of the view.
    content->setMinimumHeight(kContentMinHeight);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(9, 9, 10, 0);
    sections->setSpacing(0);
    // This order must match kSectionKeys and the navigation buttons. btnclick and slo_valueChang
    // locate a section by adding up the heights of the groups before it.
    m_groups[0] = BuildBasic();
    m_groups[1] = BuildAlarm();
    m_groups[2] = BuildDeviceManager();
    m_groups[3] = BuildSystemAndLanguage();
    m_groups[4] = BuildRecord();
    m_groups[5] = BuildLogs();
    m_groups[6] = BuildBackup();
    for (QGroupBox* g : m_groups)
        sections->addWidget(g);
    sections->addStretch(1);
    m_scrollArea->setWidget(content);
    body->addWidget(m_scrollArea, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    btnApple = Named<QPushButton>(form, "btnApple");
    btnApple->setText(Translate("Main.Apple"));
    btnSave = Named<QPushButton>(form, "btnSave");
    btnSave->setText(Translate("Main.Save"));
    btnCancel = Named<QPushButton>(form, "btnCancel");
    btnCancel->setText(Translate("Main.Cancel"));
    // Apply, Save and Cancel sit right-aligned after the stretch, all the same fixed size.
    for (QPushButton* b : {btnApple, btnSave, btnCancel}) {
        b->setFixedSize(kButtonWidth, kRowHeight);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
}

QGroupBox* CSystemConfig::BuildBasic()
{
    QGroupBox* box = Group(0);
    auto* grid = new QGridLayout(box);
    grid->addWidget(Label(box, "labInit", TEXT_KEY("Main.Initial Page:")), 0, 0);
    cmbInit = Combo(box, "cmbInit");
    // The item order defines the stored value: Values saves the current index as initPage (0 new
    // page, 1 preview, 2 resume).
    for (const char* key :
         {TEXT_KEY("Main.New page"), TEXT_KEY("Main.Preview"), TEXT_KEY("Main.Resume last page")})
        AddItem(cmbInit, Translate(key));
    grid->addWidget(cmbInit, 0, 1);
    ckbAutoStart = Check(box, "ckbAutoStart", TEXT_KEY("Main.Start With the OS"));
    ckbAutoLogin = Check(box, "ckbAutoLogin", TEXT_KEY("Main.Auto Login"));
    ckbRecordePlan = Check(box, "ckbRecordePlan", TEXT_KEY("Main.Start time record"));
    ckbRecoveryPreview = Check(box, "ckbRecoveryPreview", TEXT_KEY("Main.Restor the preview"));
    // The four check boxes take rows 1 to 4 and span three columns. The hidden replay row follows
    // at row 5.
    int row = 1;
    for (QCheckBox* c : {ckbAutoStart, ckbAutoLogin, ckbRecordePlan, ckbRecoveryPreview})
        grid->addWidget(c, row++, 0, 1, 3);

    Timewnd = Named<QWidget>(box, "Timewnd");
    auto* replay = new QHBoxLayout(Timewnd);
    replay->setContentsMargins(0, 0, 0, 0);
    replay->addWidget(Label(Timewnd, "labReplayTime", TEXT_KEY("Main.Instantly replay time:")));
    cmbReplayTime = Combo(Timewnd, "cmbReplayTime");
    // Saved by index as replayIndex, so item order matters: index 0 is one minute, 5 is sixty.
    for (const char* key :
         {TEXT_KEY("Main.1Minutes"), TEXT_KEY("Main.5Minutes"), TEXT_KEY("Main.10Minutes"),
          TEXT_KEY("Main.15Minutes"), TEXT_KEY("Main.30Minutes"), TEXT_KEY("Main.60Minutes")})
        AddItem(cmbReplayTime, Translate(key));
    replay->addWidget(cmbReplayTime);
    replay->addStretch(1);
    grid->addWidget(Timewnd, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildAlarm()
{
    QGroupBox* box = Group(1);
    auto* grid = new QGridLayout(box);
    ckbAlarmSound = Check(box, "ckbAlarmSound", TEXT_KEY("Main.Pop the alarm dialog"));
    ckbEmap = Check(box, "ckbEmap", TEXT_KEY("Main.Pop EmapDialog"));
    ckbAcceptAll = Check(box, "ckbAcceptAll", TEXT_KEY("Main.Accept undeplyed alarm"));
    ckbEventDialog = Check(box, "ckbEventDialog", TEXT_KEY("Main.Show Floating Window"));
    int row = 0;
    for (QCheckBox* c : {ckbAlarmSound, ckbEmap, ckbAcceptAll, ckbEventDialog})
        grid->addWidget(c, row++, 0, 1, 4);

    grid->addWidget(Label(box, "labAlarmType", TEXT_KEY("Main.Alarm Type:")), row, 0);
    cmbAlarmType = Combo(box, "cmbAlarmType");
    cmbAlarmType->setMinimumWidth(100);
    // Item data is the alarm type code, not the list position; for example the fourth item carries
    // 8. A code not below kSounds has no sound entry, so the path field then neither shows nor
    // stores anything for it.
    const std::pair<const char*, int> types[] = {
        {TEXT_KEY("Main.Motion"), 1},    {TEXT_KEY("Main.Shleter"), 2},     {TEXT_KEY("Main.Video lost"), 3},
        {TEXT_KEY("Main.Analyze"), 8},   {TEXT_KEY("Main.AlarmSensor"), 0}, {TEXT_KEY("Main.DiskFull"), 4},
        {TEXT_KEY("Main.DiskError"), 5}, {TEXT_KEY("Main.Disconnect"), 7},
    };
    for (const auto& [key, code] : types)
        AddItem(cmbAlarmType, Translate(key), code);
    grid->addWidget(cmbAlarmType, row++, 1);

    grid->addWidget(Label(box, "labSoundPath", TEXT_KEY("Main.Wav File Path:")), row, 0);
    // One path field serves every alarm type. slot_currentIndexChanged swaps its text when the
    // type changes.
    lineSoundPath = Named<CFileLineEdit>(box, "lineSoundPath");
    lineSoundPath->setMinimumHeight(kRowHeight);
    grid->addWidget(lineSoundPath, row, 1, 1, 2);
    btnSound = Named<QPushButton>(box, "btnSound");
    // The small button plays the path now in the field through slot_btnSoundclick.
    btnSound->setFixedSize(18, 18);
    grid->addWidget(btnSound, row, 3);
    grid->setColumnStretch(2, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildDeviceManager()
{
    QGroupBox* box = Group(2);
    box->setMinimumHeight(60);
    auto* grid = new QGridLayout(box);
    ckbAutoFill = Check(box, "ckbAutoFill", TEXT_KEY("Main.Auto fill Port,Username and Password"));
    grid->addWidget(ckbAutoFill, 0, 0, 1, 3);
    labPort = Label(box, "labPort", TEXT_KEY("Main.Port:"));
    labUserName = Label(box, "labUserName", TEXT_KEY("Main.Username:"));
    labPassWord = Label(box, "labPassWord", TEXT_KEY("Main.Password:"));
    linePort = Named<QLineEdit>(box, "linePort");
    lineUserName = Named<QLineEdit>(box, "lineUserName");
    linePassWord = Named<QLineEdit>(box, "linePassWord");
    linePassWord->setEchoMode(QLineEdit::Password);
    // Each label and field pair becomes one row. slo_ckbAutoFill_stateChanged enables or disables
    // these rows with ckbAutoFill.
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {labPort, linePort}, {labUserName, lineUserName}, {labPassWord, linePassWord}};
    int row = 1;
    for (const auto& [label, field] : rows) {
        field->setMaximumWidth(kFieldMaxWidth);
        field->setMinimumHeight(kRowHeight);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->setColumnStretch(2, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildSystemAndLanguage()
{
    QGroupBox* box = Group(3);
    auto* grid = new QGridLayout(box);
    ckbCheckTime = Check(box, "ckbCheckTime", TEXT_KEY("Main.Check Time Enable"));
    grid->addWidget(ckbCheckTime, 0, 0, 1, 3);
    labCheckTime = Label(box, "labCheckTime", TEXT_KEY("Main.Time To Check:"));
    grid->addWidget(labCheckTime, 1, 0);
    cmbCheckTime = Combo(box, "cmbCheckTime");
    // Saved by index as checkDate: 0 every day, then 1 Monday through 7 Sunday.
    for (const char* key : {TEXT_KEY("Main.Everyday"), TEXT_KEY("Main.Monday"), TEXT_KEY("Main.Tuesday"),
                            TEXT_KEY("Main.Wednesday"), TEXT_KEY("Main.Thursday"), TEXT_KEY("Main.Friday"),
                            TEXT_KEY("Main.SaturDay"), TEXT_KEY("Main.SunDay")})
        AddItem(cmbCheckTime, Translate(key));
    grid->addWidget(cmbCheckTime, 1, 1);
    timeeditCheckTime = Named<QTimeEdit>(box, "timeeditCheckTime");
    timeeditCheckTime->setDisplayFormat(QLatin1String(kCheckTimeFormat));
    timeeditCheckTime->setMinimumHeight(kRowHeight);
    grid->addWidget(timeeditCheckTime, 1, 2, Qt::AlignLeft);

    btnCheckTime = Named<QPushButton>(box, "btnCheckTime");
    btnCheckTime->setText(Translate("Main.Check Time"));
    btnCheckTime->setMinimumWidth(kButtonWidth);
    btnCheckTime->setMinimumHeight(kRowHeight);
    grid->addWidget(btnCheckTime, 2, 0, Qt::AlignLeft);

    grid->addWidget(Label(box, "labLanguage", TEXT_KEY("Main.Language:")), 3, 0);
    cmbLanguage = Combo(box, "cmbLanguage");
    CInitLanguage* language = CInitLanguage::GetInstance();
    // The item text is the translated language name; the data is the entry's name. ShowValues and
    // Values match on the data.
    for (const LanguageEntry& entry : language->GetLanguages())
        AddItem(cmbLanguage, language->TranslateLanguageName(entry.name), entry.name);
    grid->addWidget(cmbLanguage, 3, 1);
    // The restart hint spans the language and skin rows.
    grid->addWidget(Label(box, "labhint", TEXT_KEY("Main.Active after ReStart")), 3, 2, 2, 1);

    grid->addWidget(Label(box, "labSkin", TEXT_KEY("Main.Skin:")), 4, 0);
    cmbSkin = Combo(box, "cmbSkin");
    // Skins are matched by their data value, both in Values and in ShowValues.
    AddItem(cmbSkin, Translate("Main.Dark"), kDarkSkin);
    AddItem(cmbSkin, Translate("Main.Light"), kLightSkin);
    grid->addWidget(cmbSkin, 4, 1);

    grid->addWidget(Label(box, "labMaxtype", TEXT_KEY("Main.Maximum Behaviour:")), 5, 0);
    rdbFullScreen = Named<QRadioButton>(box, "rdbFullScreen");
    rdbFullScreen->setText(Translate("Main.Full Sereen"));
    rdbFullScreen->setMinimumHeight(kRowHeight);
    rdbMaxWindow = Named<QRadioButton>(box, "rdbMaxWindow");
    rdbMaxWindow->setText(Translate("Main.Mainum Window"));
    rdbMaxWindow->setMinimumHeight(kRowHeight);
    grid->addWidget(rdbFullScreen, 5, 1);
    grid->addWidget(rdbMaxWindow, 5, 2);
    // The group makes the two maximise choices exclusive. CheckOne uses it to set one of them.
    m_maxGroup = new QButtonGroup(this);
    m_maxGroup->addButton(rdbFullScreen);
    m_maxGroup->addButton(rdbMaxWindow);
    grid->setColumnStretch(3, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildRecord()
{
    QGroupBox* box = Group(4);
    auto* grid = new QGridLayout(box);
    // Adds a labelled path field on the given row, spanning three columns, and returns it.
    auto path = [&](int row, const char* labName, const char* key, const char* name) {
        grid->addWidget(Label(box, labName, key), row, 0);
        auto* line = Named<CFileLineEdit>(box, name);
        line->setMinimumHeight(kRowHeight);
        grid->addWidget(line, row, 1, 1, 3);
        return line;
    };
    linePicturePath = path(0, "labPicturePath", TEXT_KEY("Main.Picture Path:"), "linePicturePath");
    lineHandleRdPath =
        path(1, "labHandleRdPath", TEXT_KEY("Main.Manual Recording Path:"), "lineHandleRdPath");
    lineRemoteRdPath =
        path(2, "labRemoteRdPath", TEXT_KEY("Main.Device Recording Path:"), "lineRemoteRdPath");
    lineBackupRdPath =
        path(3, "labBackupRdPath", TEXT_KEY("Main.Time/Alaem record Path:"), "lineBackupRdPath");

    auto radio = [&](const char* name, const char* caption) {
        auto* r = Named<QRadioButton>(box, name);
        r->setText(QLatin1String(caption)); // format names, shown as they stand
        r->setMinimumHeight(kRowHeight);
        return r;
    };
    grid->addWidget(Label(box, "labPicType", TEXT_KEY("Main.Snap Picture Type:")), 4, 0);
    rdbJPEG = radio("rdbJPEG", "JPEG");
    rdbBMP = radio("rdbBMP", "BMP");
    grid->addWidget(rdbJPEG, 4, 1);
    grid->addWidget(rdbBMP, 4, 2);
    m_pictureGroup = new QButtonGroup(this);
    m_pictureGroup->addButton(rdbJPEG);
    m_pictureGroup->addButton(rdbBMP);

    grid->addWidget(Label(box, "labRecordType", TEXT_KEY("Main.Save Record Type:")), 5, 0);
    rdbH264 = radio("rdbH264", "H26X");
    rdbMP4 = radio("rdbMP4", "MP4");
    rdbAVi = radio("rdbAVi", "AVI");
    grid->addWidget(rdbH264, 5, 1);
    grid->addWidget(rdbMP4, 5, 2);
    grid->addWidget(rdbAVi, 5, 3);
    // The order within the group does not matter. Values maps H26X to 0, AVI to 1 and MP4 to 2,
    // and the columns show H26X, MP4, AVI.
    m_recordGroup = new QButtonGroup(this);
    for (QRadioButton* r : {rdbAVi, rdbH264, rdbMP4})
        m_recordGroup->addButton(r);

    grid->addWidget(Label(box, "labMinLimitSpace", TEXT_KEY("Main.Min Limit Space(GB):")), 6, 0);
    // Upper limits come from SystemConfigRules. The lower limit is always 0.
    spbMinLimitSpace = Spin(box, "spbMinLimitSpace", kMaxSpaceGb);
    grid->addWidget(spbMinLimitSpace, 6, 1);
    grid->addWidget(Label(box, "labHandlePackInterval", TEXT_KEY("Main.Handle Pack Interval(Minute):")), 7,
                    0);
    spbHandlePackInterval = Spin(box, "spbHandlePackInterval", kMaxPackMinutes);
    grid->addWidget(spbHandlePackInterval, 7, 1);
    grid->addWidget(Label(box, "labTimePackInterval", TEXT_KEY("Main.Time Pack Interval(Minute):")), 8, 0);
    spbTimePackInterval = Spin(box, "spbTimePackInterval", kMaxPackMinutes);
    grid->addWidget(spbTimePackInterval, 8, 1);
    ckbisCover = Check(box, "ckbisCover", TEXT_KEY("Main.Covers Video File"));
    grid->addWidget(ckbisCover, 9, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildLogs()
{
    QGroupBox* box = Group(5);
    auto* grid = new QGridLayout(box);
    grid->addWidget(Label(box, "labAlarmLogSV", TEXT_KEY("Main.Alarm Logs Storage Time:")), 0, 0);
    // Both log storage times share the limit kMaxLogDays.
    spbAlarmLogSV = Spin(box, "spbAlarmLogSV", kMaxLogDays);
    grid->addWidget(spbAlarmLogSV, 0, 1);
    grid->addWidget(Label(box, "labSysLogSV", TEXT_KEY("Main.System Logs Storage Time:")), 1, 0);
    spbSysLogSV = Spin(box, "spbSysLogSV", kMaxLogDays);
    grid->addWidget(spbSysLogSV, 1, 1);
    grid->setColumnStretch(2, 1);
    return box;
}

QGroupBox* CSystemConfig::BuildBackup()
{
    QGroupBox* box = Group(6);
    box->setMinimumHeight(50);
    auto* row = new QHBoxLayout(box);
    // The wide left margin indents the two buttons under the section title.
    row->setContentsMargins(50, 9, 9, 9);
    row->setSpacing(10);
    btnBackup = Named<QPushButton>(box, "btnBackup");
    btnBackup->setText(Translate("Main.Backup"));
    btnRestore = Named<QPushButton>(box, "btnRestore");
    btnRestore->setText(Translate("Main.Restore"));
    for (QPushButton* b : {btnBackup, btnRestore}) {
        b->setMinimumSize(kButtonWidth, kRowHeight);
        row->addWidget(b);
    }
    row->addStretch(1);
    return box;
}

void CSystemConfig::Connect()
{
    // All navigation buttons share one slot; btnclick tells them apart by sender().
    for (QPushButton* b : m_navButtons)
        connect(b, &QPushButton::clicked, this, &CSystemConfig::btnclick);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CSystemConfig::slo_valueChang);
    connect(btnApple, &QPushButton::clicked, this, &CSystemConfig::btnApple_click);
    connect(btnSave, &QPushButton::clicked, this, &CSystemConfig::btnSave_click);
    connect(btnCancel, &QPushButton::clicked, this, &CSystemConfig::btnCancel_click);
    connect(ckbAutoFill, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbAutoFill_stateChanged);
    connect(ckbCheckTime, &QCheckBox::stateChanged, this, &CSystemConfig::slo_ckbCheckTime_stateChanged);
    // qOverload picks the int form of currentIndexChanged.
    connect(cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CSystemConfig::slot_currentIndexChanged);
    // textChanged also fires on setText. When slot_currentIndexChanged loads a type's path,
    // slot_textChange writes that same text back into the same entry.
    connect(lineSoundPath, &QLineEdit::textChanged, this, &CSystemConfig::slot_textChange);
    connect(btnSound, &QPushButton::clicked, this, &CSystemConfig::slot_btnSoundclick);
    connect(btnBackup, &QPushButton::clicked, this, &CSystemConfig::slot_btnBackupClick);
    connect(btnRestore, &QPushButton::clicked, this, &CSystemConfig::slot_btnRestoreClick);
}

// The snapshot of every control used by SaveConfig, backup and restore. Sounds come from m_sounds,
// not from the path field, so all types are included.
SystemConfigValues CSystemConfig::Values() const
{
    SystemConfigValues v;
    v.initPage = cmbInit->currentIndex();
    v.autoPower = ckbAutoStart->isChecked();
    v.autoLogin = ckbAutoLogin->isChecked();
    v.startRecordPlan = ckbRecordePlan->isChecked();
    v.recoverPreview = ckbRecoveryPreview->isChecked();
    v.replayIndex = cmbReplayTime->currentIndex();
    v.popDialog = ckbAlarmSound->isChecked();
    v.popEmap = ckbEmap->isChecked();
    v.acceptAll = ckbAcceptAll->isChecked();
    v.eventDialog = ckbEventDialog->isChecked();
    for (int i = 0; i < kSounds; ++i)
        v.sounds[i] = m_sounds[i];
    v.autoFill = ckbAutoFill->isChecked();
    v.port = linePort->text();
    v.userName = lineUserName->text();
    v.password = linePassWord->text();
    v.isCheck = ckbCheckTime->isChecked();
    v.checkDate = cmbCheckTime->currentIndex();
    v.checkTime = timeeditCheckTime->time();
    // The language is stored by its id (item data), not by its translated caption.
    v.language = cmbLanguage->currentData().toString();
    v.fullScreen = rdbFullScreen->isChecked();
    v.picturePath = linePicturePath->text();
    v.handleRecordPath = lineHandleRdPath->text();
    v.remoteRecordPath = lineRemoteRdPath->text();
    v.backupRecordPath = lineBackupRdPath->text();
    // -1 when neither button is checked, which CheckOne leaves when the saved type matched
    // neither.
    v.pictureType = rdbJPEG->isChecked() ? 0 : rdbBMP->isChecked() ? 1 : -1;
    v.recordType = rdbH264->isChecked() ? 0 : rdbAVi->isChecked() ? 1 : rdbMP4->isChecked() ? 2 : -1;
    v.minLimitSpace = spbMinLimitSpace->value();
    v.handlePackInterval = spbHandlePackInterval->value();
    v.timePackInterval = spbTimePackInterval->value();
    v.isCover = ckbisCover->isChecked();
    v.alarmLogDays = spbAlarmLogSV->value();
    v.systemLogDays = spbSysLogSV->value();
    v.skin = cmbSkin->currentData().toInt();
    return v;
}

void CSystemConfig::ShowValues(const SystemConfigValues& v)
{
    // Combos filled without data are restored by index, the form that Values saved.
    cmbInit->setCurrentIndex(v.initPage);
    ckbAutoLogin->setChecked(v.autoLogin);
    ckbAutoStart->setChecked(v.autoPower);
    ckbRecordePlan->setChecked(v.startRecordPlan);
    ckbRecoveryPreview->setChecked(v.recoverPreview);
    cmbReplayTime->setCurrentIndex(v.replayIndex);
    ckbAlarmSound->setChecked(v.popDialog);
    ckbEmap->setChecked(v.popEmap);
    ckbAcceptAll->setChecked(v.acceptAll);
    ckbEventDialog->setChecked(v.eventDialog);
    for (int i = 0; i < kSounds; ++i)
        m_sounds[i] = v.sounds[i];
    ckbAutoFill->setChecked(v.autoFill);
    linePort->setText(v.port);
    lineUserName->setText(v.userName);
    linePassWord->setText(v.password);
    // Any fullScreen value checks one of the two buttons; false selects the maximised window.
    CheckOne(m_maxGroup, v.fullScreen ? rdbFullScreen : rdbMaxWindow);
    // A saved language the combo does not offer, equal to MissingLanguage(), falls back to the
    // language now in use. If neither is found, the combo keeps its current item.
    int language = cmbLanguage->findData(v.language);
    if (language < 0 && v.language == CInitLanguage::GetInstance()->MissingLanguage())
        language = cmbLanguage->findData(CInitLanguage::GetInstance()->GetLanguageName());
    if (language >= 0)
        cmbLanguage->setCurrentIndex(language);
    ckbCheckTime->setChecked(v.isCheck);
    cmbCheckTime->setCurrentIndex(v.checkDate);
    timeeditCheckTime->setTime(v.checkTime);
    linePicturePath->setText(v.picturePath);
    lineHandleRdPath->setText(v.handleRecordPath);
    lineRemoteRdPath->setText(v.remoteRecordPath);
    lineBackupRdPath->setText(v.backupRecordPath);
    CheckOne(m_pictureGroup, v.pictureType == 0 ? rdbJPEG : v.pictureType == 1 ? rdbBMP : nullptr);
    CheckOne(m_recordGroup, v.recordType == 0   ? rdbH264
                            : v.recordType == 1 ? rdbAVi
                            : v.recordType == 2 ? rdbMP4
                                                : nullptr);
    spbMinLimitSpace->setValue(v.minLimitSpace);
    spbHandlePackInterval->setValue(v.handlePackInterval);
    spbTimePackInterval->setValue(v.timePackInterval);
    ckbisCover->setChecked(v.isCover);
    spbAlarmLogSV->setValue(v.alarmLogDays);
    spbSysLogSV->setValue(v.systemLogDays);
    // A skin value the combo does not offer leaves the current skin selected.
    const int skin = cmbSkin->findData(v.skin);
    if (skin >= 0)
        cmbSkin->setCurrentIndex(skin);

    // The sound field shows the selected type's entry; the dependent rows follow their check boxes.
    slot_currentIndexChanged(cmbAlarmType->currentIndex());
    // The argument is ignored. Both slots read their check box state.
    slo_ckbAutoFill_stateChanged(0);
    slo_ckbCheckTime_stateChanged(0);
}

// ---- Navigation ----------------------------------------------------------------------------------

void CSystemConfig::btnclick()
{
    // Anything but the first six buttons, including the last one, selects the last section.
    int section = kSections - 1;
    for (int i = 0; i < kSections - 1; ++i) {
        if (sender() == m_navButtons[i])
            section = i;
    }
    // The target is the combined height of the groups above the section. With groups of 200 and
    // 150 pixels, the third button scrolls to 350.
    int target = 0;
    for (int i = 0; i < section; ++i)
        target += m_groups[i]->height();
    ScrollToSection(target);
    SetNavStyle(section);
}

void CSystemConfig::ScrollToSection(int target)
{
    // Stopping first makes a second click restart from wherever the running scroll has reached.
    m_animation->stop();
    m_animation->setDuration(kScrollMs);
    m_animation->setStartValue(m_scrollArea->verticalScrollBar()->value());
    m_animation->setEndValue(target);
    m_animation->start();
}

void CSystemConfig::slo_valueChang(int value)
{
    // While a click's scroll runs (to its end, which the range may stop short of), the clicked
    // section stays lit: the button under the mouse is the only one highlighted. A scroll by hand
    // lights the section under the position.
    if (m_animation && m_animation->state() == QAbstractAnimation::Running)
        return;
    // The section is the first whose running bottom edge lies below the position. With heights 200
    // and 150, position 180 gives section 0 and 350 gives section 2, since 350 is not below 350.
    int top = 0;
    int section = kSections - 1;
    for (int i = 0; i < kSections - 1; ++i) {
        top += m_groups[i]->height();
        if (value < top) {
            section = i;
            break;
        }
    }
    SetNavStyle(section);
}

void CSystemConfig::FitNavCaptions()
{
    for (QPushButton* b : m_navButtons) {
        b->ensurePolished();
        // Each caption is fitted to the button width minus its border and padding. The fitted text
        // replaces the translation on the button.
        b->setText(NavCaptionFitting(b->text(), b->fontMetrics(), kNavWidth - kNavTextMarginPx));
    }
}

void CSystemConfig::SetNavStyle(int index)
{
    const QString skin = m_context->strSkinPath;
    // Skin type 1 draws unselected captions in a lighter grey; every other type uses the darker
    // one.
    const QString colour = m_context->nSkinType == 1 ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    // The skin's button padding would clip the longer captions in 150 pixels.
    const QString padding = QStringLiteral("QPushButton{padding:0px 2px;}");
    const QString unselected = QStringLiteral("QPushButton{border-image: url(") + skin +
                               QStringLiteral("/TabImages/itemuncheck.png);color:#") + colour +
                               QStringLiteral(";}QPushButton:hover{border-image: url(") + skin +
                               QStringLiteral("/TabImages/itemcheck.png);color:#FFFFFF;}") + padding;
    const QString selected = QStringLiteral("QPushButton{border-image: url(") + skin +
                             QStringLiteral("/TabImages/itemcheck.png);color:#ffffff;}") + padding;
    // Every button is reset first, so only the chosen one keeps the selected look.
    for (QPushButton* b : m_navButtons)
        b->setStyleSheet(unselected);
    // An index out of range leaves all buttons unlit and m_section unchanged.
    if (index >= 0 && index < kSections) {
        m_navButtons[index]->setStyleSheet(selected);
        m_section = index;
    }
}

// ---- Dependent rows and the alarm sounds -----------------------------------------------------------

void CSystemConfig::slo_ckbAutoFill_stateChanged(int)
{
    // The six port, user name and password widgets follow the check box. The fields keep their
    // text while disabled, and Values still reads it.
    const bool on = ckbAutoFill->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{labPort, linePort, labUserName, lineUserName,
                                                      labPassWord, linePassWord})
        w->setEnabled(on);
}

void CSystemConfig::slo_ckbCheckTime_stateChanged(int)
{
    const bool on = ckbCheckTime->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{labCheckTime, cmbCheckTime, timeeditCheckTime})
        w->setEnabled(on);
}

int CSystemConfig::AlarmTypeCode() const
{
    // -1 when there is no current item or the item carries no data.
    const QVariant code = cmbAlarmType->currentData();
    return code.isValid() ? code.toInt() : -1;
}

void CSystemConfig::slot_currentIndexChanged(int)
{
    // Only codes that index m_sounds load a path. For other codes the field keeps the previous
    // type's text.
    const int code = AlarmTypeCode();
    if (code >= 0 && code < kSounds)
        lineSoundPath->setText(m_sounds[code]);
}

void CSystemConfig::slot_textChange(const QString& text)
{
    // Edits to the field are stored under the selected type at once, so switching types keeps
    // them.
    const int code = AlarmTypeCode();
    if (code >= 0 && code < kSounds)
        m_sounds[code] = text;
}

void CSystemConfig::slot_btnSoundclick()
{
    // A path that names no readable wav file plays nothing; the player logs why.
    m_sound->Play(lineSoundPath->text());
}

// ---- Apply, Save, Cancel ---------------------------------------------------------------------------

bool CSystemConfig::SaveConfig()
{
    // SaveSystemConfig gets the current controls, the context and the autostart entry, which the
    // constructor made non-null.
    const SaveOutcome out = SaveSystemConfig(Values(), *m_context, m_host.autostart);
    // A refused save shows the reason and returns before the event dialog refresh and the restart.
    if (out.refused) {
        CInformation box;
        box.setText(out.configError);
        box.exec();
        return false;
    }
    // The event dialog is refreshed even when only part of the save succeeded.
    if (m_host.refreshEventDialog)
        m_host.refreshEventDialog();
    if (!out.Ok()) {
        QStringList lines;
        const QString config = m_context->ConfigPath();
        // A config file that was not written but is recorded as unwritten gets the
        // kept-and-retried message, with the write failure reason. Any other config failure gets
        // the plain failure line plus its error.
        if (!out.configWritten && UnwrittenFiles::Instance()->IsUnwritten(config)) {
            // The settings are in use and kept; only the file waits for the disk.
            lines << Translate("Main.The configuration could not be written to Config.ini (%1). The change "
                               "is kept and written as soon as possible.")
                         .arg(WriteFailureReason(config, out.configError));
        } else {
            lines << Translate("Main.The configuration could not be saved.");
            if (!out.configWritten)
                lines << out.configError;
        }
        // A failed autostart write adds its own line with the error. All lines are shown in one
        // box.
        if (!out.autostartWritten)
            lines << Translate("Main.The start with the session could not be set.") + QLatin1Char(' ') +
                         out.autostartError;
        CInformation box;
        box.setText(lines.join(QLatin1Char('\n')));
        box.exec();
    }
    // The restart, when wanted and offered by the host, comes after the message box is closed.
    if (out.restartWanted && m_host.restartApp)
        m_host.restartApp();
    // A config kept only in memory still returns false, since this branch means Ok() was false.
    // Save then does not close the dialog.
    return out.Ok();
}

void CSystemConfig::Notice(const char* key, const QString& why, bool outlive)
{
    // A hint meant to outlive the dialog gets no parent, so closing the dialog right after showing
    // it does not take the hint along.
    auto* hint = new CHintDialog(outlive ? nullptr : this);
    hint->addHint(Translate(key), 0);
    // A non-empty reason goes in as a second hint line under the message.
    if (!why.isEmpty())
        hint->addHint(why, 0);
    hint->myShow();
}

void CSystemConfig::btnApple_click()
{
    // Apply keeps the dialog open, so its hint can be a child of the dialog.
    if (SaveConfig())
        Notice(TEXT_KEY("Main.System config is saved successfully."), QString(), false);
}

void CSystemConfig::btnSave_click()
{
    // The hint outlives the dialog because close() follows it.
    if (!SaveConfig())
        return; // the message box said what failed; the edits stay for another try
    Notice(TEXT_KEY("Main.System config is saved successfully."), QString(), true);
    close();
}

void CSystemConfig::btnCancel_click()
{
    close();
}

// ---- Backup and restore ----------------------------------------------------------------------------

void CSystemConfig::slot_btnBackupClick()
{
    FileChooserRequest request;
    // The backup is written to a file chosen for saving, filtered to ini files.
    request.kind = FileChooserRequest::SaveFile;
    request.caption = Translate("Main.Buckup");
    // A name only: the chooser opens where the operator saved last in this run, else at home.
    request.startPath = QStringLiteral("SystemConfig");
    request.filter = Translate(TEXT_KEY("Main.Config File(*.ini)"));
    const QString path = ChooseFile(this, request);
    // A cancelled chooser returns an empty path and is reported as a failed backup.
    if (path.isEmpty()) {
        Notice(TEXT_KEY("Main.System config is buckup failed."), QString(), false);
        return;
    }
    // One snapshot feeds both the file and the sounds copied into the context below, so they
    // always agree.
    const SystemConfigValues values = Values();
    QString error;
    // The writer refuses Config.ini or another store of the data folder, a file of the program or a
    // device, and says why.
    if (!ConfigBackup::WriteBackup(path, values, &error)) {
        Notice(TEXT_KEY("Main.System config is buckup failed."), error, false);
        return;
    }
    // The running program plays the backed-up sounds at once, as after a save.
    for (int i = 0; i < kSounds; ++i)
        m_context->strAlarmSound[i] = values.sounds[i];
    Notice(TEXT_KEY("Main.System config is buckup successfully."), QString(), false);
}

void CSystemConfig::slot_btnRestoreClick()
{
    FileChooserRequest request;
    request.kind = FileChooserRequest::OpenFile;
    request.caption = Translate(TEXT_KEY("Main.Restore"));
    request.filter = Translate(TEXT_KEY("Main.Config File(*.ini)"));
    const QString path = ChooseFile(this, request);
    if (path.isEmpty()) {
        Notice(TEXT_KEY("Main.System config is restore failed."), QString(), false);
        return;
    }
    // ReadBackup receives the current values and the ids of every language the combo offers.
    QStringList languages;
    for (int i = 0; i < cmbLanguage->count(); ++i)
        languages << cmbLanguage->itemData(i).toString();
    const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(path, Values(), languages);
    if (!r.ok) {
        // The failure reason is a translated key, followed by the reader's detail when it gives
        // one.
        QString why = Translate(r.reasonKey);
        if (!r.detail.isEmpty())
            why += QLatin1Char(' ') + r.detail;
        Notice(TEXT_KEY("Main.System config is restore failed."), why, false);
        return;
    }
    // The restored values go into the controls first, because SaveConfig saves what Values reads
    // back from them.
    ShowValues(r.values);
    if (!SaveConfig())
        return; // the controls show the backup; the message box said what was not written
    // Like Save, success shows a hint that outlives the dialog and then closes it.
    Notice(TEXT_KEY("Main.System config is restore successfully."), QString(), true);
    close();
}
