/*
 * Builds the manual device dialog's form in code, fills the method, model and type lists, and
 * switches between add and modify mode in InitDialog. slo_AddDevice gathers the form into a
 * DeviceAddRules::FormInput and passes it to DeviceAddRules::Save. A refusal lights the red hint
 * whose number it carries; hint numbers 1 to 4 index m_hints and hintNames alike. Choosing a
 * method runs slo_cmbMethod_changed, which resets the inputs, so any code that selects a method
 * must fill the fields afterwards.
 */
#include "CDeviceAddDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "DeviceAddRules.h"
#include "Utf8LengthValidator.h"

namespace {

constexpr int kRowHeightPx = 23;
// QComboBox::addItem stores its userData under Qt::UserRole, so every findData and currentData
// here must use this same role.
constexpr int kItemValueRole = Qt::UserRole; // 32: an item's value

// A 1 x 24 transparent icon on every item keeps each row of a drop-down list 24 px high.
QIcon RowIcon()
{
    // Matches the 1 x 24 icon size that comboBox() sets on each drop-down.
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// Keeps an edit within the byte length of its field: of the characters just typed or pasted (they
// end at the cursor) only those that fit stay, cut at a character boundary.
class FieldLengthValidator : public CUtf8LengthValidator {
public:
    using CUtf8LengthValidator::CUtf8LengthValidator;
    // Example: 8-byte limit, "abcdef" with "ÄÄ" pasted at the end gives 10 bytes; the cursor is 8,
    // the tail is empty, room is 8, the head is cut to "abcdefÄ" (8 bytes) and the cursor moves to
    // 7.
    State validate(QString& input, int& pos) const override
    {
        if (FitsUtf8Bytes(input, maxBytes()))
            return Acceptable;
        // After an edit the cursor may lie outside the text; the clamp keeps mid and left in
        // range.
        const int cursor = qBound(0, pos, int(input.size()));
        const QString tail = input.mid(cursor);
        const int room = maxBytes() - int(tail.toUtf8().size());
        // The text after the cursor alone is too long; Invalid makes QLineEdit refuse the edit and
        // keep its previous text.
        if (room < 0)
            return Invalid;
        const QString head = CutToUtf8Bytes(input.left(cursor), room);
        input = head + tail;
        // Puts the cursor just after the kept characters, in front of the unchanged tail.
        pos = int(head.size());
        return Acceptable;
    }
};

void LimitField(QLineEdit* edit, int maxBytes)
{
    // The validator is parented to the edit, so Qt deletes it with the edit.
    edit->setValidator(new FieldLengthValidator(maxBytes, edit));
}

// A text set by the program bypasses the validator: cut it the same way.
void SetFieldText(QLineEdit* edit, const QString& text)
{
    // Edits without a length validator, such as the port, get the text unchanged.
    const auto* limit = dynamic_cast<const CUtf8LengthValidator*>(edit->validator());
    edit->setText(limit ? CutToUtf8Bytes(text, limit->maxBytes()) : text);
}

int ItemValue(const QComboBox* combo)
{
    // No selection counts as value 0.
    return combo->currentIndex() < 0 ? 0 : combo->currentData(kItemValueRole).toInt();
}

QString FieldText(const char* field, size_t size)
{
    // Record fields need not be NUL-terminated; strnlen reads at most size bytes, so a full
    // 32-byte field gives 32 bytes of text.
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

} // namespace

CDeviceAddDialog::CDeviceAddDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    // The widgets must exist before the texts below are set and the lists filled.
    BuildForm();
    FillLists();

    setTitle(Translate("Device.ManualAdd"));
    m_labDeviceName->setText(Translate("Device.Decice Name:"));
    m_labMethodAdd->setText(Translate("Device.Method to add:"));
    m_labModel->setText(Translate("Device.Model:"));
    m_labType->setText(Translate("Device.Type:"));
    m_labIPDomain->setText(Translate(DeviceAddRules::kIpDomainLabel));
    m_labPort->setText(Translate("Device.Port:"));
    m_labGroup->setText(Translate("Device.Group name:"));
    m_labUserName->setText(Translate("Device.User Name:"));
    m_labPassword->setText(Translate("Device.Password:"));
    m_btnAdd->setText(Translate("Device.Add"));
    m_btnCancel->setText(Translate("Device.Cancel"));
    m_btnSaveContinue->setText(Translate("Device.Save and Continue"));
    // At least 130 px, wider when the translated text needs more.
    m_btnSaveContinue->setFixedWidth(qMax(130, m_btnSaveContinue->sizeHint().width()));
    ShowHint(0);
    // Without auto-fill, port, user name and password start empty instead of taking the Config.ini
    // defaults.
    if (CAppContext::GetInstance()->bAutoFill)
        ResetInput();

    // Connected after FillLists has selected the first method, so that initial selection does not
    // run slo_cmbMethod_changed.
    connect(m_btnAdd, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(m_btnSaveContinue, &QPushButton::clicked, this, &CDeviceAddDialog::slo_AddDevice);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDeviceAddDialog::btnCancel_click);
    connect(m_cmbMethod, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDeviceAddDialog::slo_cmbMethod_changed);
}

CDeviceAddDialog::~CDeviceAddDialog() = default;

void CDeviceAddDialog::BuildForm()
{
    QWidget* central = addInnerForm(QSize(495, 335));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(20, 6, 20, 10);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Column 1 is a fixed 10 px gap between labels (column 0) and inputs (column 2); column 2
    // takes the spare width.
    grid->setColumnMinimumWidth(1, 10);
    grid->setColumnStretch(2, 1);
    rows->addLayout(grid);

    int row = 0;
    // Row order follows the order of the calls below, each call taking the next grid row.
    const auto addRow = [&](QLabel*& label, const char* labelName, QWidget* input) {
        label = new QLabel(central);
        label->setObjectName(QLatin1String(labelName));
        label->setFixedHeight(kRowHeightPx);
        input->setFixedHeight(kRowHeightPx);
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 2);
        ++row;
    };
    const auto lineEdit = [&](const char* name) {
        auto* edit = new QLineEdit(central);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    const auto comboBox = [&](const char* name) {
        auto* combo = new QComboBox(central);
        combo->setObjectName(QLatin1String(name));
        combo->setIconSize(QSize(1, 24));
        return combo;
    };
    const char* const hintNames[4] = {"labHintDName", "labHintIPName", "labHintPort", "labHintUName"};
    // n is a 1-based hint number; the hint spans all three columns on the row under its field.
    const auto addHint = [&](int n) {
        auto* hint = new QLabel(central);
        hint->setObjectName(QLatin1String(hintNames[n - 1]));
        hint->setStyleSheet(QStringLiteral("color:red;"));
        hint->setFixedHeight(kRowHeightPx - 5);
        grid->addWidget(hint, row, 0, 1, 3);
        m_hints[n - 1] = hint;
        ++row;
    };

    m_lineDeviceName = lineEdit("lineDeviceName");
    addRow(m_labDeviceName, "labDeviceName", m_lineDeviceName);
    addHint(DeviceAddRules::kHintName);
    m_cmbMethod = comboBox("cmbMethod");
    addRow(m_labMethodAdd, "labMethodAdd", m_cmbMethod);
    m_cmbModel = comboBox("cmbModel");
    addRow(m_labModel, "labModel", m_cmbModel);
    m_cmbType = comboBox("cmbType");
    addRow(m_labType, "labType", m_cmbType);
    m_lineIPDomain = lineEdit("lineIPDomain");
    addRow(m_labIPDomain, "labIPDomain", m_lineIPDomain);
    addHint(DeviceAddRules::kHintAddress);
    m_linePort = lineEdit("linePort");
    addRow(m_labPort, "labPort", m_linePort);
    addHint(DeviceAddRules::kHintPort);
    m_cmbGroup = comboBox("cmbGroup");
    m_cmbGroup->setEditable(false);
    addRow(m_labGroup, "labGroup", m_cmbGroup);
    m_lineUserName = lineEdit("lineUserName");
    addRow(m_labUserName, "labUserName", m_lineUserName);
    addHint(DeviceAddRules::kHintUserName);
    m_linePassword = lineEdit("linePassword");
    m_linePassword->setEchoMode(QLineEdit::Password);
    addRow(m_labPassword, "labPassword", m_linePassword);

    // The port gets no validator; SetFieldText passes its text unchanged.
    LimitField(m_lineDeviceName, DeviceAddRules::kNameBytes);
    LimitField(m_lineIPDomain, DeviceAddRules::kAddressBytes);
    LimitField(m_lineUserName, DeviceAddRules::kUserNameBytes);
    LimitField(m_linePassword, DeviceAddRules::kPasswordBytes);

    // The stretch pushes the buttons to the bottom of the form.
    rows->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch(1);
    const auto button = [&](const char* name) {
        auto* b = new QPushButton(central);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(75, kRowHeightPx);
        buttons->addWidget(b);
        return b;
    };
    m_btnSaveContinue = button("btnSaveContinue");
    m_btnAdd = button("btnadd");
    m_btnCancel = button("btnCancel");
    rows->addLayout(buttons);
}

void CDeviceAddDialog::FillLists()
{
    const QIcon icon = RowIcon();
    const CAppContext* ctx = CAppContext::GetInstance();
    // The methods offered depend on the cloud mask and disable flags; each item's value is the
    // method code.
    for (const DeviceAddRules::MethodChoice& m :
         DeviceAddRules::AddMethods(ctx->nP2PMask, ctx->bDisableornecloud, ctx->bDisablekelvacloud))
        m_cmbMethod->addItem(icon, Translate(m.key), m.method);
    m_cmbMethod->setCurrentIndex(0);

    CDataManager* data = CDataManager::GetInstance();
    MODEL_INFO model;
    int fac = 0;
    // Zero means a model was read; GetNextModelInfo continues from the previous family value.
    for (int r = data->GetFirstModelInfo(&fac, &model); r == 0; r = data->GetNextModelInfo(fac, &fac, &model))
        m_cmbModel->addItem(
            icon, CInitLanguage::GetInstance()->Translate(FieldText(model.szInfo, sizeof model.szInfo)),
            model.nFac);

    for (const DeviceAddRules::TypeChoice& t : DeviceAddRules::DeviceTypes())
        m_cmbType->addItem(icon, Translate(t.key), t.type);
}

void CDeviceAddDialog::InitDialog(int rootGroupId, const DEVICE_INFO* device)
{
    m_rootGroupId = rootGroupId;
    m_cmbGroup->setEditable(false);
    AddGroupItems(rootGroupId, m_cmbGroup, true);
    if (!device) {
        m_modify = false;
        setTitle(Translate("Device.ManualAdd"));
        return;
    }

    // Modify mode has no Save and Continue, so the dialog always closes after a stored change.
    m_btnSaveContinue->hide();
    m_btnAdd->setText(Translate("Device.Save"));
    m_modify = true;
    setTitle(Translate("Device.Modify"));
    m_device = *device;
    // Selecting the method runs the method change (port row, label, model, reset inputs); a method
    // the list lacks (serial number) leaves no selection and the form as for IP.
    m_cmbMethod->setCurrentIndex(m_cmbMethod->findData(m_device.Model, kItemValueRole));
    // setCurrentIndex emits only when the index changes, so if the device's method was already
    // selected the slot did not run; the label is set here either way.
    if (m_device.Model == CONNECT_IP || m_device.Model == CONNECT_DOMAIN)
        m_labIPDomain->setText(Translate(DeviceAddRules::kIpDomainLabel));
    else if (m_device.Model >= 3 && m_device.Model <= 5)
        m_labIPDomain->setText(Translate(DeviceAddRules::kCloudIdLabel));

    // Read first because an empty name falls back to the address.
    const QString address = FieldText(m_device.szDevIP, sizeof m_device.szDevIP);
    const QString name = FieldText(m_device.szDevName, sizeof m_device.szDevName);
    SetFieldText(m_lineIPDomain, address);
    m_linePort->setText(QString::number(m_device.dwPort));
    SetFieldText(m_lineDeviceName, name.isEmpty() ? address : name);
    SetFieldText(m_lineUserName, FieldText(m_device.szUserName, sizeof m_device.szUserName));
    SetFieldText(m_linePassword, FieldText(m_device.szPassWord, sizeof m_device.szPassWord));
    // An unknown family leaves the model list without a selection.
    m_cmbModel->setCurrentIndex(m_cmbModel->findData(m_device.devcFac, kItemValueRole));
    SelectDeviceType(m_device.devcType);
    // Disabled after all values are set; only name, user name and password stay editable.
    for (QWidget* locked : std::initializer_list<QWidget*>{m_cmbMethod, m_cmbModel, m_cmbGroup,
                                                           m_lineIPDomain, m_linePort, m_cmbType})
        locked->setEnabled(false);
    // Selected last, overriding the first group that ResetInput chose, and looked up as qlonglong
    // to match how AddGroupItems stores ids.
    m_cmbGroup->setCurrentIndex(m_cmbGroup->findData(qlonglong(m_device.nOrgID), kItemValueRole));
}

void CDeviceAddDialog::AddGroupItems(int groupId, QComboBox* combo, bool clearFirst)
{
    if (clearFirst)
        combo->clear();
    const QIcon icon = RowIcon();
    CDataManager* data = CDataManager::GetInstance();
    // Iterative, depth first, each group before its children in list order; a group met twice
    // (a damaged tree) is listed once.
    QSet<int> seen;
    // A stack: children are pushed in reverse so the first child is popped first. Example: group 1
    // with children 2 and 3, and 2 with child 4, lists 1, 2, 4, 3. A group GetOrg cannot read is
    // skipped with its subtree.
    std::vector<int> pending{groupId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        ORG_INFO org;
        if (seen.contains(id) || data->GetOrg(id, &org) != 0)
            continue;
        seen.insert(id);
        combo->addItem(icon, FieldText(org.szOrgName, sizeof org.szOrgName), qlonglong(org.nOrgID));
        for (auto it = org.childIds.rbegin(); it != org.childIds.rend(); ++it)
            pending.push_back(*it);
    }
}

void CDeviceAddDialog::ShowHint(int n)
{
    for (QLabel* hint : m_hints)
        hint->hide();
    // Any other n, 0 included, leaves every hint hidden.
    if (n >= 1 && n <= 4)
        m_hints[n - 1]->show();
}

void CDeviceAddDialog::ResetInput()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    m_lineDeviceName->clear();
    m_lineIPDomain->clear();
    // With no groups the selection is cleared.
    m_cmbGroup->setCurrentIndex(m_cmbGroup->count() > 0 ? 0 : -1);
    m_linePort->setText(ctx->strDevPort);
    SetFieldText(m_lineUserName, ctx->strDevUserName);
    SetFieldText(m_linePassword, ctx->strDevPassWord);
    ShowHint(0);
}

void CDeviceAddDialog::SelectDeviceType(int type)
{
    m_cmbType->setCurrentIndex(m_cmbType->findData(type, kItemValueRole));
}

void CDeviceAddDialog::SetPortRowVisible(bool visible)
{
    m_labPort->setVisible(visible);
    m_linePort->setVisible(visible);
}

void CDeviceAddDialog::slo_cmbMethod_changed(int index)
{
    // A cleared list (index -1) counts as method 0, which takes neither branch.
    const int method = index < 0 ? 0 : m_cmbMethod->itemData(index, kItemValueRole).toInt();
    // Any method that is neither IP, domain nor cloud leaves the port row and the label as they
    // were.
    if (method == CONNECT_IP || method == CONNECT_DOMAIN) {
        SetPortRowVisible(true);
        m_labIPDomain->setText(Translate(DeviceAddRules::kIpDomainLabel));
    } else if (DeviceAddRules::IsCloudMethod(method)) {
        // When the model list lacks the cloud's family, the current model stays.
        const int model = m_cmbModel->findData(DeviceAddRules::CloudMethodFamily(method), kItemValueRole);
        if (model >= 0)
            m_cmbModel->setCurrentIndex(model);
        SetPortRowVisible(false);
        m_labIPDomain->setText(Translate(DeviceAddRules::kCloudIdLabel));
    }
    // This also runs in modify mode, which is why InitDialog fills the fields after selecting the
    // method.
    ResetInput();
}

void CDeviceAddDialog::slo_AddDevice()
{
    // Both buttons share this slot; the sender tells them apart.
    const bool saveAndContinue = sender() == m_btnSaveContinue;
    DeviceAddRules::FormInput in;
    in.name = m_lineDeviceName->text();
    in.address = m_lineIPDomain->text();
    in.port = m_linePort->text();
    in.userName = m_lineUserName->text();
    in.password = m_linePassword->text();
    in.method = ItemValue(m_cmbMethod);
    in.type = ItemValue(m_cmbType);
    in.family = ItemValue(m_cmbModel);
    in.group = int(m_cmbGroup->currentIndex() < 0 ? 0 : m_cmbGroup->currentData(kItemValueRole).toLongLong());

    // Add mode passes id 0; modify mode passes the stored record's id.
    const DeviceAddRules::SaveResult result = DeviceAddRules::Save(in, m_modify ? m_device.nDevID : 0);
    // Returns with no message and the dialog left open.
    if (result.outcome == DeviceAddRules::SaveResult::kGone)
        return;
    if (result.outcome == DeviceAddRules::SaveResult::kRefused) {
        const int n = result.refusal.hint;
        // Only hints 1 to 4 get the refusal text; any other number just hides all hints.
        if (n >= 1 && n <= 4)
            m_hints[n - 1]->setText(Translate(result.refusal.key));
        ShowHint(n);
        return;
    }
    if (!m_modify) {
        // Has no parent, so the notice does not close with this dialog.
        auto* notice = new CHintDialog(nullptr);
        notice->addHint(Translate(DeviceAddRules::kAddedNotice), 0);
        notice->myShow();
    }
    // In modify mode, and for Add, the dialog closes after storing.
    if (saveAndContinue && !m_modify)
        ResetInput();
    else
        accept();
}

void CDeviceAddDialog::btnCancel_click()
{
    reject();
}
