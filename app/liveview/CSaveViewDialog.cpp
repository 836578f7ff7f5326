/*
 * Implements the save-view dialog and the save step around it. The constructor builds a grid of
 * name, hint, group and button rows, fills the group list from the view store and wires the two
 * buttons. OK checks the input and only then copies it into m_strName and m_strGroupID and
 * accepts. SaveLiveView runs the dialog modally, turns the accepted name and group into a view of
 * the page, stores it and announces the change.
 */
#include "CSaveViewDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QPushButton>

#include "CInformation.h"
#include "CInitLanguage.h"
#include "DataNotifier.h"
#include "StoreErrors.h"
#include "ViewCapture.h"
#include "XMLViewInfo.h"
#include "XmlStoreFile.h"

namespace {

constexpr int kRowHeightPx = 23;

} // namespace

CSaveViewDialog::CSaveViewDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(263, 100));
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    m_labName = new QLabel(central);
    m_labName->setObjectName(QStringLiteral("labName"));
    grid->addWidget(m_labName, 0, 0);
    m_lineName = new QLineEdit(central);
    m_lineName->setObjectName(QStringLiteral("lineName"));
    m_lineName->setMinimumHeight(kRowHeightPx);
    grid->addWidget(m_lineName, 0, 1);
    m_labHint = new QLabel(central);
    m_labHint->setObjectName(QStringLiteral("labHint"));
    m_labHint->setMinimumHeight(kRowHeightPx);
    m_labHint->setStyleSheet(QStringLiteral("color:red;"));
    grid->addWidget(m_labHint, 1, 1);
    m_labGroup = new QLabel(central);
    m_labGroup->setObjectName(QStringLiteral("labGroup"));
    m_labGroup->setMinimumHeight(kRowHeightPx);
    grid->addWidget(m_labGroup, 2, 0);
    m_cmbGroup = new QComboBox(central);
    m_cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    m_cmbGroup->setMinimumHeight(kRowHeightPx);
    grid->addWidget(m_cmbGroup, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOk = new QPushButton(central);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setMinimumSize(75, kRowHeightPx);
    buttons->addWidget(m_btnOk);
    m_btnCancel = new QPushButton(central);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setMinimumSize(75, kRowHeightPx);
    buttons->addWidget(m_btnCancel);
    // Row 3 spans both grid columns, so the stretch pushes OK and Cancel to the right edge of the
    // whole form.
    grid->addLayout(buttons, 3, 0, 1, 2);

    setTitle(Translate("LiveView.Save View"));
    m_labName->setText(Translate("LiveView.View Name:"));
    m_labGroup->setText(Translate("LiveView.View Group:"));
    m_btnOk->setText(Translate("LiveView.Ok"));
    m_btnCancel->setText(Translate("LiveView.Cancel"));
    // The hint stays hidden until ShowHint; because the constructor may call ShowHint just below
    // when no group exists, the dialog can open with a hint already shown.
    m_labHint->hide();

    // A transparent 1 x 24 icon on every item sets the row height of the list.
    m_cmbGroup->setIconSize(QSize(1, 24));
    if (!FillGroups())
        ShowHint(Translate("LiveView.Please create a view group!"));

    connect(m_btnCancel, &QPushButton::clicked, this, &CSaveViewDialog::btnCancel_click);
    connect(m_btnOk, &QPushButton::clicked, this, &CSaveViewDialog::btnOk_click);
    resize(263, 130);
}

CSaveViewDialog::~CSaveViewDialog() = default;

void CSaveViewDialog::ShowHint(const QString& text)
{
    m_labHint->setText(text);
    m_labHint->show();
}

// Rebuilds the list from scratch. QMap iterates its keys in string order, so group ids "10" and
// "2" are listed with "10" first. Each item shows the map's value and carries the key, converted
// to int, as its data.
bool CSaveViewDialog::FillGroups()
{
    QPixmap spacer(1, 24);
    spacer.fill(Qt::transparent);
    const QIcon rowIcon(spacer);
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    m_cmbGroup->clear();
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        m_cmbGroup->addItem(rowIcon, it.value(), it.key().toInt());
    return !groups.isEmpty();
}

void CSaveViewDialog::btnOk_click()
{
    const QString name = m_lineName->text();
    if (name.isEmpty()) {
        ShowHint(Translate("LiveView.Please input a view name!"));
        return;
    }
    if (XMLViewInfo::ViewNameExists(name)) {
        ShowHint(Translate("LiveView.View name existed."));
        return;
    }
    // The group may have been deleted on another page while the dialog was open: the list is
    // read again and the operator chooses anew.
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    const int index = m_cmbGroup->currentIndex();
    // The selection counts only while its id still names a group: data 7 becomes "7" again and is
    // looked up among the freshly read keys. On a miss the list is refilled and the click ends
    // there, so the operator must press OK again.
    if (index < 0 || !groups.contains(QString::number(m_cmbGroup->currentData().toInt()))) {
        if (!FillGroups())
            ShowHint(Translate("LiveView.Please create a view group!"));
        return;
    }
    // The results are set only on this path, so after a rejected dialog both stay empty.
    m_strName = name;
    m_strGroupID = QString::number(m_cmbGroup->currentData().toInt());
    accept();
}

void CSaveViewDialog::btnCancel_click()
{
    reject();
}

bool SaveLiveView(int page, int splitCount)
{
    // A stack object without parent: exec() makes it modal, and it is destroyed on return, after
    // its results were passed to CaptureLivePage.
    CSaveViewDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const VIEW_INFO view = CaptureLivePage(page, splitCount, dialog.m_strName, dialog.m_strGroupID);
    // Any result other than kStoreOk counts as failure: the message box is shown, no reload is
    // announced and the function returns false.
    if (XMLViewInfo::AddView(view) != kStoreOk) {
        CInformation box(nullptr);
        box.setText(WithStoreReason(Translate("LiveView.The view file cannot be saved.")));
        box.exec();
        return false;
    }
    DataNotifier::Instance()->ViewsChanged();
    return true;
}
