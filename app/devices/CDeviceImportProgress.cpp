/*
 * Shows the state of one device list import: a busy bar while the file is read, then "n of m"
 * counts, then an outcome with the refused rows. The page calls ShowReading, then ShowProgress for
 * each batch, then ShowOutcome when the import has ended. Cancel and the close button both go
 * through reject. The first press before the outcome emits cancelRequested and locks the dialog
 * into a cancelling state. Once ShowOutcome has set m_done, the same button closes the dialog.
 */
#include "CDeviceImportProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "CInitLanguage.h"

namespace {
constexpr QSize kProgressSize(420, 170); // the dialog while the import runs
constexpr QSize kOutcomeSize(560, 380);  // with the list of refused rows
} // namespace

CDeviceImportProgress::CDeviceImportProgress(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(kProgressSize);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(10);
    m_text = new QLabel(central);
    m_text->setObjectName(QStringLiteral("labProgress"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(central);
    m_bar->setObjectName(QStringLiteral("barProgress"));
    m_bar->setTextVisible(true);
    // A range of 0..0 makes the bar move on its own without a value, since no row count is known
    // yet.
    m_bar->setRange(0, 0); // busy until the file is read
    layout->addWidget(m_bar);
    m_lines = new QPlainTextEdit(central);
    m_lines->setObjectName(QStringLiteral("listRefused"));
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines->hide();
    // The refused-rows list gets stretch 1, so it takes the extra height when ShowOutcome enlarges
    // the dialog.
    layout->addWidget(m_lines, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(Translate("Device.Cancel"), central);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setMinimumSize(75, 23);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    setTitle(Translate("Device.Device Import"));
    connect(m_cancel, &QPushButton::clicked, this, &CDeviceImportProgress::reject);
    resize(kProgressSize);
    ShowReading();
}

CDeviceImportProgress::~CDeviceImportProgress() = default;

void CDeviceImportProgress::ShowReading()
{
    m_text->setText(Translate("Device.Reading the device list file..."));
    m_bar->setRange(0, 0);
}

void CDeviceImportProgress::ShowProgress(int done, int total)
{
    // After Cancel, later batch counts are ignored, so that "Cancelling the import..." stays on
    // screen until the outcome arrives.
    if (m_cancelled)
        return;
    m_text->setText(Translate("Device.Importing devices: %1 of %2").arg(done).arg(total));
    // A total of 0 gives a 0..1 range rather than 0..0, which would turn the bar back into the
    // busy state; for example, done 0 and total 0 shows an empty bar with "0 of 0".
    m_bar->setRange(0, total > 0 ? total : 1);
    m_bar->setValue(done);
}

void CDeviceImportProgress::ShowOutcome(const QString& text, const QStringList& lines)
{
    m_done = true;
    m_text->setText(text);
    m_bar->hide();
    m_lines->setPlainText(lines.join(QLatin1Char('\n')));
    // The list is shown only when rows were refused; otherwise the text stands alone above OK.
    m_lines->setVisible(!lines.isEmpty());
    m_cancel->setText(Translate("MyCtrl.OK"));
    // The button is enabled again because a cancel disabled it; it now reads OK and closes the
    // dialog through reject.
    m_cancel->setEnabled(true);
    resize(kOutcomeSize);
}

void CDeviceImportProgress::reject()
{
    if (m_done) {
        CTitleDialog::reject();
        return;
    }
    // The dialog stays until the import has stopped; the page closes it then.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_text->setText(Translate("Device.Cancelling the import..."));
    emit cancelRequested();
}
