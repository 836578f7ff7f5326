/*
 * Builds a one-tab export dialog: a path field with a browse button over its right end, and Back
 * up and Cancel buttons. The browse button fills the path from a save-file chooser; Back up hands
 * that path to the m_export callback and closes the dialog unless the callback returns false. The
 * path field takes no keyboard focus, so the path normally comes from the chooser.
 */
#include "CDeviceExport.h"

#include <QGridLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "DeviceFileDialogParts.h"
#include "FileChooser.h"

using namespace DeviceFileDialog;

CDeviceExport::CDeviceExport(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(kWidthPx, kHeightPx - 40));
    m_tabs = AddTabs(central, "tabDeviceExport");
    QWidget* local = AddPathTab(m_tabs, "Local", &m_labLocalPath, &m_lineLocalPath);
    m_lineLocalPath->setFocusPolicy(Qt::NoFocus);
    // The browse button lies over the field's right end; the text stops before it.
    m_butFile = Named<QPushButton>(local, "butFile");
    m_butFile->setFixedSize(26, 26);
    const QString picture = CAppContext::GetInstance()->strSkinPath + QStringLiteral("/Dialog/file.png");
    m_butFile->setIcon(QIcon(picture));
    m_butFile->setStyleSheet(QStringLiteral("border-image: url(") + picture +
                             QStringLiteral(");border: 0px solid;padding:0px"));
    static_cast<QGridLayout*>(local->layout())->addWidget(m_butFile, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The right margin equals the button width (26 px), so the text never runs under the button.
    m_lineLocalPath->setTextMargins(0, 0, m_butFile->width(), 0);
    AddButtons(central, "btnBackup", &m_btnBackup, &m_btnCancel);

    setTitle(Translate("Device.Device Export"));
    m_tabs->setTabText(0, Translate("Device.Device Export"));
    m_labLocalPath->setText(Translate("Device.Local Path:"));
    m_btnBackup->setText(Translate("Device.Back up"));
    m_btnCancel->setText(Translate("Device.Cancel"));
    // Applied after the texts are set, so the dialog ends up at its fixed size.
    resize(kWidthPx, kHeightPx);

    connect(m_butFile, &QPushButton::clicked, this, &CDeviceExport::butFile_click);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDeviceExport::btnCancel_click);
    connect(m_btnBackup, &QPushButton::clicked, this, &CDeviceExport::btnBackup_click);
}

CDeviceExport::~CDeviceExport() = default;

QString CDeviceExport::GetLocalPath() const
{
    return m_lineLocalPath->text();
}

void CDeviceExport::butFile_click()
{
    FileChooserRequest request;
    request.kind = FileChooserRequest::SaveFile;
    request.caption = Translate("Device.save");
    // A name only: the chooser opens where the operator saved last in this run, else at home.
    request.startPath = QStringLiteral("device");
    request.filter = Translate("Device.XML Files (*.xml)");
    const QString chosen = ChooseFile(this, request);
    // An empty result (chooser cancelled) keeps the previous path.
    if (!chosen.isEmpty())
        m_lineLocalPath->setText(chosen);
}

void CDeviceExport::btnCancel_click()
{
    reject();
}

void CDeviceExport::btnBackup_click()
{
    // Without a callback, Back up just closes; a false result keeps the dialog open with the path
    // as entered.
    if (!m_export || m_export(GetLocalPath()))
        accept();
}
