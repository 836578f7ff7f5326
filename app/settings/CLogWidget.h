#pragma once
// The log viewer page (page type 9): searches the logged-in user's operation log by time and alarm log
// by time, alarm type and device in the log store (CDataManager::GetLogStore), lists at most 200 rows
// newest on top with a pager that scrolls through them, keeps its device filter in step with the data
// manager's devices, deletes the alarm rows of a deleted device, and exports the listed rows to an XML
// file (LogExport.h). The search rules are LogViewRules.h.
//
// Threads: everything here runs on the GUI thread except ExportToXml, which runs on the export thread
// and reads only the copy of the table, the file name and the error text the page set before starting
// it; the GUI thread changes them only after joining the thread (slot_results and the next export wait
// for it first). sig_results is emitted on the export thread and arrives queued in slot_results. The
// destructor joins a running export, so it never outlives what it reads.
//
// Created once by the page registry without parent; the registry connects the main window's device
// signals to slot_addDevice, slot_delDevice and slot_UpDateDevice. Lives until the program ends.
#include <QString>
#include <QWidget>

#include "CMyThread.h"
#include "LogExport.h"

class CPortTable;
class CTurePageWidget;
class DefDateTimeEdit;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The page's form: every widget the page and its style sheet ("/logsheet.qss") address by name.
struct CLogWidgetClass {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* centralWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* labStartTime = nullptr;
    DefDateTimeEdit* dteStartTime = nullptr;
    QLabel* labLastTime = nullptr;
    DefDateTimeEdit* dteLastTime = nullptr;
    QLabel* labLogType = nullptr;
    QComboBox* cmbLogType = nullptr;
    QLabel* labAlarm = nullptr;
    QComboBox* cmbAlarm = nullptr;
    QLabel* labDevice = nullptr;
    QComboBox* cmbDevice = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnBackup = nullptr;
    CPortTable* tableWidget = nullptr;
    CTurePageWidget* TurePageWnd = nullptr;
    QWidget* tabWidget = nullptr; // always hidden
    QPushButton* btnClient = nullptr;
    QPushButton* btnDevice = nullptr;

    void setupUi(QWidget* page);
};

class CLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit CLogWidget(QWidget* parent = nullptr);
    // Waits for a running export.
    ~CLogWidget() override;

    // The form, for the page's own files and for tests.
    CLogWidgetClass ui;

    // The hidden tab choice: 1 client, 0 device.
    int TabChoice() const { return m_tabChoice; }
    // The file the last export writes: the chosen name (the writer follows a link there, WriteTargetPath);
    // empty when its dialog was cancelled.
    QString ExportFileName() const { return m_exportFileName; }
    // The index of the first device filter entry whose item data is the id, -1 when there is none.
    int FindDeviceItem(long devId) const;
    // The header and cell texts as the table shows them, row numbers included.
    LogTableSnapshot TableSnapshot() const;

    // Asks for the export file and starts the export thread on a copy of the table.
    void StartExport();

signals:
    // The export's result (LogExportResult), emitted on the export thread.
    void sig_results(int code);

public slots:
    void slot_cmbLogTypeChanged(int index);
    void slot_btnSearchClick();
    void slot_addDevice(long lDevID);
    void slot_delDevice(long lDevID, long lorgID);
    void slot_UpDateDevice(long lDevID);
    void slot_btnBackup();
    void slot_results(int code);
    void slot_tabClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Empties the table and sets the columns of the chosen log type.
    void InitTableHeader();
    void AdjustColumnWidths();
    void FillDeviceFilter();
    static int ExportThreadProc(void* page);
    // Export thread.
    void ExportToXml();

    int m_tabChoice = 1;
    // Set on the GUI thread before the export thread starts; read by it.
    QString m_exportFileName;
    LogTableSnapshot m_exportTable;
    // Written by the export thread; read on the GUI thread after joining it.
    QString m_exportError;
    CMyThread m_exportThread;
};
