#pragma once
// The progress of a device list import (DeviceListImport): "Importing devices: n of m", a bar and
// Cancel. Shown modal without blocking (show, not exec), so the import's batches and the window's
// paints go on; Cancel and the close button ask the import to stop and say so until it has. When
// rows were refused, the dialog then shows the outcome with the refused rows in a list that
// scrolls (a message box holds four lines), and OK closes it (finished()).
//
// GUI thread only. Owned by the device list page for the length of one import.
#include "CTitleDialog.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class CDeviceImportProgress : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceImportProgress(QWidget* parent = nullptr);
    ~CDeviceImportProgress() override;

    // The file is being read (no count yet).
    void ShowReading();
    void ShowProgress(int done, int total);
    // The import has ended: its outcome over the refused rows' lines, and OK.
    void ShowOutcome(const QString& text, const QStringList& lines);

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    bool m_cancelled = false;
    bool m_done = false; // the outcome is shown: the button and the close button close the dialog
};
