/*
 * Builds the device import dialog and checks its one input before accepting. The window has a
 * Local tab holding the path field with its own XML-file chooser, a P2P tab with user name and
 * password fields, and Import and Cancel buttons. Import accepts only when the path field holds
 * text; the caller then reads GetLocalPath() and does the import itself. Only the path is read
 * back: the P2P fields are built and labelled, but nothing reads their text.
 */
#include "CDeviceImport.h"

#include <QGridLayout>

#include "CFileLineEdit.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "DeviceFileDialogParts.h"
#include "TextKey.h"

using namespace DeviceFileDialog;

CDeviceImport::CDeviceImport(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(kWidthPx, kHeightPx - 40));
    m_tabs = AddTabs(central, "tabDeviceImport");
    // AddPathTab adds the Local tab before the P2P tab is added below, so setTabText(0) names
    // Local and setTabText(1) names P2P; adding the tabs in another order would swap their titles.
    AddPathTab(m_tabs, "Local", &m_labLocalPath, &m_lineLocalPath);
    m_lineLocalPath->fileMode = 2; // an XML file

    QWidget* p2p = Named<QWidget>(m_tabs, "P2P");
    auto* grid = new QGridLayout(p2p);
    grid->setContentsMargins(12, 20, 12, 12);
    grid->setHorizontalSpacing(8);
    m_labUserName = Named<QLabel>(p2p, "labUserName");
    m_lineUserName = Named<QLineEdit>(p2p, "lineUserName");
    m_labPassword = Named<QLabel>(p2p, "labPassword");
    m_linePassword = Named<QLineEdit>(p2p, "linePassword");
    m_linePassword->setEchoMode(QLineEdit::Password);
    // Both fields get the same fixed width and the row height the path tab uses, so the two grid
    // rows line up.
    for (QLineEdit* edit : {m_lineUserName, m_linePassword})
        edit->setFixedSize(261, kRowHeightPx);
    grid->addWidget(m_labUserName, 0, 0);
    grid->addWidget(m_lineUserName, 0, 1);
    grid->addWidget(m_labPassword, 1, 0);
    grid->addWidget(m_linePassword, 1, 1);
    // The empty third column and third row take all spare space, which keeps the labels and fields
    // packed in the top left corner.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    // The tab is added with no title; the translated title is set with the other texts below.
    m_tabs->addTab(p2p, QString());
    AddButtons(central, "btnImport", &m_btnImport, &m_btnCancel);

    setTitle(Translate("Device.Device Import"));
    m_tabs->setTabText(0, Translate("Device.Local"));
    m_tabs->setTabText(1, Translate("Device.P2P"));
    m_labLocalPath->setText(Translate("Device.Local Path:"));
    m_labUserName->setText(Translate("Device.User Name:"));
    m_labPassword->setText(Translate("Device.Password:"));
    m_btnImport->setText(Translate("Device.Import"));
    m_btnCancel->setText(Translate("Device.Cancel"));
    resize(kWidthPx, kHeightPx);

    connect(m_btnImport, &QPushButton::clicked, this, &CDeviceImport::btnImport_click);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDeviceImport::btnCancel_click);
}

CDeviceImport::~CDeviceImport() = default;

QString CDeviceImport::GetLocalPath() const
{
    // The page reads the path only after exec() returns Accepted, and btnImport_click accepts only
    // when this text is not empty.
    return m_lineLocalPath->text();
}

void CDeviceImport::btnImport_click()
{
    // No file chosen (the field takes no typed text, a cancelled chooser leaves it empty): nothing is
    // read, and the hint says how to choose one, as the export's does; the dialog stays open.
    if (GetLocalPath().isEmpty()) {
        CInformation box(this);
        box.setText(Translate(
            TEXT_KEY("Device.No file is chosen: choose one with the button at the end of the path field.")));
        box.exec();
        return;
    }
    accept();
}

void CDeviceImport::btnCancel_click()
{
    reject();
}
