/*
 * Builds the dialog that changes one found device's network settings, and checks the new values.
 * An addRow lambda places each label and field in a grid, and gives most fields their own hint row
 * underneath. SetSearchInfo fills the address fields from a search result and keeps a copy of the
 * device's network block. btnOk_click runs NetSettingsRules::Check on the four address fields and
 * shows the hint of the first problem. When there is none, it writes the values into that copy
 * with NetSettingsRules::Apply, which the caller then reads through netBlock().
 */
#include "CDeviceModifyDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "NetSettingsRules.h"
#include "TextKey.h"
#include "Utf8LengthValidator.h"

namespace {

QLabel* HintLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

} // namespace

CDeviceModifyDialog::CDeviceModifyDialog(QWidget* parent) : CTitleDialog(parent)
{
    QWidget* form = addInnerForm(QSize(302, 355));
    form->setObjectName(QStringLiteral("CDeviceModifyDialog"));
    auto* outer = new QVBoxLayout(form);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // row is captured by reference and advanced by addRow, once for the field and once more for
    // its hint. The resulting rows are: user name 0 with its hint 1, password 2, address 3/4, mask
    // 5/6, gateway 7/8, port 9/10.
    int row = 0;
    auto addRow = [&](const char* labelName, const char* key, const char* editName, QLabel* hint) {
        auto* label = new QLabel(Translate(key), form);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* edit = new QLineEdit(form);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setFixedWidth(130);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        if (hint)
            grid->addWidget(hint, row++, 1);
        // The field is returned so that the constructor can keep it as a member; the label belongs
        // only to the form.
        return edit;
    };
    m_labHintUsername = HintLabel(form, "labHintUsername");
    m_labHintIP = HintLabel(form, "labHintIP");
    m_labHintMask = HintLabel(form, "labHintMask");
    m_labHintGateWay = HintLabel(form, "labHintGateWay");
    m_labHintPort = HintLabel(form, "labHintPort");
    m_lineUsername = addRow("labUsername", TEXT_KEY("Device.Username:"), "lineUsername", m_labHintUsername);
    m_linePassword = addRow("labPassword", TEXT_KEY("Device.Password:"), "linePassword", nullptr);
    m_lineNewIP = addRow("labNewIP", TEXT_KEY("Device.New IP:"), "lineNewIP", m_labHintIP);
    m_lineSubMask = addRow("labSubMask", TEXT_KEY("Device.SubMask:"), "lineSubMask", m_labHintMask);
    m_lineGateWay = addRow("labGateWay", TEXT_KEY("Device.GateWay:"), "lineGateWay", m_labHintGateWay);
    m_linePort = addRow("labPort", TEXT_KEY("Device.Port:"), "linePort", m_labHintPort);
    m_linePassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {m_lineUsername, m_linePassword})
        edit->setValidator(new CUtf8LengthValidator(NetSettingsRules::kMaxCredentialBytes, edit));
    for (QLineEdit* edit : {m_lineNewIP, m_lineSubMask, m_lineGateWay})
        edit->setMaxLength(NetSettingsRules::kMaxAddressChars);
    m_linePort->setMaxLength(NetSettingsRules::kMaxPortChars);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    auto* ok = new QPushButton(Translate("Device.Ok"), form);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(Translate("Device.Cancel"), form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {ok, cancel}) {
        // 75 x 23, wider when a translated text (with its icon) needs it.
        button->setFixedHeight(23);
        button->setMinimumWidth(75);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);

    setTitle(Translate("Device.Modify Device IP"));
    resize(300, 230);
    // Every hint starts hidden; later a hint is shown only by btnOk_click.
    HideHints();
    const CAppContext* context = CAppContext::GetInstance();
    // The defaults are cut to the same byte limit as the validators, so a longer stored default
    // cannot produce text that the fields would refuse when typed.
    if (context->bAutoFill) {
        m_lineUsername->setText(
            CutToUtf8Bytes(context->strDevUserName, NetSettingsRules::kMaxCredentialBytes));
        m_linePassword->setText(
            CutToUtf8Bytes(context->strDevPassWord, NetSettingsRules::kMaxCredentialBytes));
    }
    connect(cancel, &QPushButton::clicked, this, &CDeviceModifyDialog::btnCancel_click);
    connect(ok, &QPushButton::clicked, this, &CDeviceModifyDialog::btnOk_click);
    ok->setDefault(true);
}

CDeviceModifyDialog::~CDeviceModifyDialog() = default;

void CDeviceModifyDialog::SetSearchInfo(const SEARCH_DEVICE_INFO& info)
{
    // strnlen stops at the field's size, so an address that fills szDevIP without a terminating
    // zero is still read only within the array.
    m_lineNewIP->setText(QString::fromUtf8(info.szDevIP, int(strnlen(info.szDevIP, sizeof info.szDevIP))));
    // The port is shown as the decimal number from the result; the mask and gateway bytes are
    // turned into dotted text.
    m_linePort->setText(QString::number(info.nPort));
    m_lineSubMask->setText(NetSettingsRules::DottedText(info.netCommon.byMask));
    m_lineGateWay->setText(NetSettingsRules::DottedText(info.netCommon.byGateway));
    // The whole block is copied so that the fields Apply does not write keep the device's own
    // values when netBlock() is sent.
    m_block = info.netCommon;
}

QString CDeviceModifyDialog::userName() const
{
    return m_lineUsername->text();
}

QString CDeviceModifyDialog::password() const
{
    return m_linePassword->text();
}

void CDeviceModifyDialog::HideHints()
{
    for (QLabel* hint : {m_labHintUsername, m_labHintIP, m_labHintMask, m_labHintGateWay, m_labHintPort})
        hint->hide();
}

void CDeviceModifyDialog::btnOk_click()
{
    const NetSettingsRules::Input in{m_lineNewIP->text(), m_lineSubMask->text(), m_lineGateWay->text(),
                                     m_linePort->text()};
    // Check returns a problem with a null key when every field passes, and otherwise names only
    // the first field that fails.
    const NetSettingsRules::Problem problem = NetSettingsRules::Check(in);
    // All hints are hidden before the new one is shown, so at most one hint is visible after each
    // press.
    HideHints();
    if (problem.key) {
        // Any field not matched by the first three comparisons falls through to the port hint.
        QLabel* hint = problem.field == NetSettingsRules::kAddressField   ? m_labHintIP
                       : problem.field == NetSettingsRules::kMaskField    ? m_labHintMask
                       : problem.field == NetSettingsRules::kGatewayField ? m_labHintGateWay
                                                                          : m_labHintPort;
        hint->setText(Translate(problem.key));
        hint->show();
        return;
    }
    // Apply writes into the copy of the block only after Check passed, so a refused press leaves
    // netBlock() as SetSearchInfo set it.
    NetSettingsRules::Apply(in, &m_block);
    accept();
}

void CDeviceModifyDialog::btnCancel_click()
{
    reject();
}
