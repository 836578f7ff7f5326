/*
 * The name dialog for adding or renaming organisation groups, view groups and saved views. The
 * constructor builds a name row, a hidden red hint line and three buttons, and ShowModeTexts sets
 * the title, the OK text and the label from m_addMode and m_kind. SetGroupKind and SetRenameMode
 * each call ShowModeTexts, so either order gives the same texts; m_nID must be set before the
 * first show, which may read the view's name. OK runs AddStep or RenameStep and accepts only on
 * true; each step refuses an empty name through the hint, then writes through IMainFrame or
 * XMLViewInfo.
 */
#include "CVideoGroupAddDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CDataManager.h"
#include "CInitLanguage.h"
#include "DeviceRecords.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "StoreErrors.h"
#include "TextKey.h"
#include "XMLViewInfo.h"
#include "XmlStoreFile.h"

namespace {

// Shared by the label, the field, the hint and the buttons, so the three rows line up: 3 × 23 plus
// the 4 and 6 pixel margins is 79 of the form's 90 pixels, and the two expanding spacers share the
// rest.
constexpr int kRowHeightPx = 23;

// The name into an organisation group record, cut at a character boundary when it is too long.
void PutOrgName(ORG_INFO* org, const QString& name)
{
    // The byte length is passed, not the character count. A name of 30 three-byte characters (90
    // bytes) keeps only its first 21 characters (63 bytes).
    const QByteArray utf8 = name.toUtf8();
    CopyUtf8Field(org->szOrgName, sizeof org->szOrgName, utf8.constData(), size_t(utf8.size()));
}

} // namespace

CVideoGroupAddDialog::CVideoGroupAddDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(320, 90));
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(9, 4, 9, 6);
    rows->setSpacing(0);

    auto* nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    nameRow->setContentsMargins(20, 0, 20, 0);
    m_labName = new QLabel(central);
    m_labName->setObjectName(QStringLiteral("labGroudName"));
    m_labName->setFixedHeight(kRowHeightPx);
    nameRow->addWidget(m_labName);
    m_lineName = new QLineEdit(central);
    m_lineName->setObjectName(QStringLiteral("lineGroudName"));
    m_lineName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lineName->setFixedHeight(kRowHeightPx);
    nameRow->addWidget(m_lineName);
    rows->addLayout(nameRow);
    rows->addSpacerItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_labHint = new QLabel(central);
    m_labHint->setObjectName(QStringLiteral("labHint"));
    m_labHint->setStyleSheet(QStringLiteral("color:red;"));
    m_labHint->setAlignment(Qt::AlignCenter);
    m_labHint->setFixedHeight(kRowHeightPx);
    rows->addWidget(m_labHint);
    rows->addSpacerItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSaveContinue = new QPushButton(central);
    m_btnSaveContinue->setObjectName(QStringLiteral("btnSaveContinue"));
    m_btnSaveContinue->setFixedHeight(kRowHeightPx);
    buttons->addWidget(m_btnSaveContinue);
    m_btnOk = new QPushButton(central);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setFixedHeight(kRowHeightPx);
    buttons->addWidget(m_btnOk);
    m_btnCancel = new QPushButton(central);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFixedSize(75, kRowHeightPx);
    buttons->addWidget(m_btnCancel);
    rows->addLayout(buttons);

    // Texts for add mode and kind 0; the setters call it again once the caller has chosen the kind
    // and mode.
    ShowModeTexts();
    m_btnSaveContinue->setText(Translate("LiveView.Save Add Cantinue"));
    m_btnCancel->setText(Translate("LiveView.Cancel"));
    // The hint appears only after a failed step, and nothing in the dialog hides it again, so a
    // later failure replaces its text.
    m_labHint->hide();
    // At least 130 wide, wider where the translated text and the skin's padding need it.
    m_btnSaveContinue->setFixedWidth(qMax(130, m_btnSaveContinue->sizeHint().width()));

    connect(m_btnSaveContinue, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnSave);
    connect(m_btnOk, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnAdd);
    connect(m_btnCancel, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnCancel);
}

CVideoGroupAddDialog::~CVideoGroupAddDialog() = default;

void CVideoGroupAddDialog::SetGroupKind(int kind)
{
    m_kind = kind;
    ShowModeTexts();
}

void CVideoGroupAddDialog::SetRenameMode()
{
    m_addMode = false;
    m_btnSaveContinue->hide();
    ShowModeTexts();
}

void CVideoGroupAddDialog::ShowModeTexts()
{
    if (m_addMode) {
        setTitle(Translate("LiveView.Add Group"));
        m_btnOk->setText(Translate("LiveView.Add"));
    } else {
        // Titled as the menu entry that opened it, its button says what it does.
        setTitle(
            Translate(m_kind == kView ? TEXT_KEY("LiveView.Edit View") : TEXT_KEY("LiveView.Edit Group")));
        m_btnOk->setText(Translate("LiveView.Rename"));
    }
    // At least 75 wide, wider where the text and the skin's padding need it.
    m_btnOk->setFixedWidth(qMax(75, m_btnOk->sizeHint().width()));
    // A view is named as a view (its kind is only ever renamed here); groups as groups.
    m_labName->setText(
        Translate(m_kind == kView ? TEXT_KEY("LiveView.View Name:") : TEXT_KEY("LiveView.Groud Name:")));
}

QString CVideoGroupAddDialog::EmptyNameHint() const
{
    return Translate(m_kind == kView ? TEXT_KEY("LiveView.Please input a view name!")
                                     : TEXT_KEY("LiveView.Place input a Groud Name."));
}

void CVideoGroupAddDialog::showEvent(QShowEvent* event)
{
    CTitleDialog::showEvent(event);
    // Only the first show fills the field, so a dialog shown again keeps what the operator typed.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Edit View starts from the view's name, to be changed rather than typed anew.
    if (!m_addMode && m_kind == kView && m_lineName->text().isEmpty()) {
        VIEW_INFO view;
        // If the view cannot be read, the field stays empty and an OK is refused by RenameStep's
        // empty-name check.
        if (XMLViewInfo::GetView(view, QString::number(m_nID)) == kStoreOk)
            m_lineName->setText(view.Name);
        m_lineName->selectAll();
    }
}

void CVideoGroupAddDialog::ShowHint(const QString& text)
{
    m_labHint->setText(text);
    m_labHint->show();
}

bool CVideoGroupAddDialog::AddStep()
{
    const QString name = m_lineName->text();
    // Only a fully empty text is refused; a name made only of spaces goes on to the store.
    if (name.isEmpty()) {
        ShowHint(EmptyNameHint());
        return false;
    }
    if (m_kind == kOrgGroup) {
        // A new group lies directly under the root group; the data manager gives it its id.
        ORG_INFO org;
        PutOrgName(&org, name);
        IMainFrame* frame = LogicPort<IMainFrame>::Get();
        // A missing main frame and any non-zero result both get the same name-exists hint.
        if (!frame || frame->AddGroupOrg(&org) != 0) {
            ShowHint(Translate("LiveView.Groud name existed."));
            return false;
        }
        return true;
    }
    if (m_kind == kViewGroup) {
        // The duplicate check runs before the write, so a taken name leaves the store untouched;
        // only a failed save has the store's reason added.
        if (XMLViewInfo::ViewGroupNameExists(name)) {
            ShowHint(Translate("LiveView.Groud name existed."));
            return false;
        }
        if (XMLViewInfo::AddViewGroup(name) != kStoreOk) {
            ShowHint(WithStoreReason(Translate("LiveView.The view file cannot be saved.")));
            return false;
        }
        // Only view-group changes emit; organisation groups are not signalled from here.
        emit sig_updateView();
        return true;
    }
    // Kind 2 in add mode ends here: false with no hint, and the dialog stays open.
    return false;
}

bool CVideoGroupAddDialog::RenameStep()
{
    const QString name = m_lineName->text();
    if (name.isEmpty()) {
        ShowHint(EmptyNameHint());
        return false;
    }
    if (m_kind == kOrgGroup) {
        ORG_INFO org;
        // An organisation group the data manager no longer holds ends the step with false and no
        // hint.
        if (CDataManager::GetInstance()->GetOrg(m_nID, &org) != 0)
            return false;
        // The stored record is the starting point, so its other fields are kept and only the name
        // changes.
        PutOrgName(&org, name);
        IMainFrame* frame = LogicPort<IMainFrame>::Get();
        return frame && frame->EditGroupOrg(org) == 0;
    }
    if (m_kind == kViewGroup || m_kind == kView) {
        const QString id = QString::number(m_nID);
        const int result =
            m_kind == kViewGroup ? XMLViewInfo::RenameViewGroup(id, name) : XMLViewInfo::RenameView(id, name);
        // A group or view deleted meanwhile is simply gone: the trees reload and no longer show it.
        if (result != kStoreOk && result != kStoreNotFound) {
            ShowHint(WithStoreReason(Translate("LiveView.The view file cannot be saved.")));
            return false;
        }
        emit sig_updateView();
        return true;
    }
    return false;
}

void CVideoGroupAddDialog::slot_btnAdd()
{
    const bool done = m_addMode ? AddStep() : RenameStep();
    if (done)
        accept();
}

void CVideoGroupAddDialog::slot_btnSave()
{
    // Rename mode hides this button, so this slot runs only in add mode.
    AddStep();
    m_lineName->clear();
}

void CVideoGroupAddDialog::slot_btnCancel()
{
    reject();
}
