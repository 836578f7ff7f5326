#pragma once
// The system-load popup beside the main window's CPU indicator: CPU and memory load as coloured
// bars with percentages, refreshed once a second, and the overload signals. A worker thread reads the
// program's own memory (/proc/self/status) once a second.
//
// Threads: the widget, TimerUpdate, Update and the signals live on the GUI thread; the worker only
// writes m_programMb (atomic). Stop() (or the destructor) stops the timer and joins the worker.
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "SystemLoad.h"

class CMyThread;
class QLabel;
class QProgressBar;
class QTimer;

class CPUandRAM : public QWidget {
    Q_OBJECT
public:
    explicit CPUandRAM(QWidget* parent = nullptr);
    ~CPUandRAM() override;

    // Stops the refresh timer and the memory worker (waits for it). Idempotent.
    void Stop();

    // One update from given /proc/stat and /proc/meminfo texts and a program memory figure: bars,
    // labels and signals. An unreadable text keeps the last value of its figure.
    void Update(const QByteArray& procStat, const QByteArray& meminfo, int programMb);

    // The colour of the popup's texts in the current skin.
    static QColor LabelColour();

    int CpuLoad() const { return m_lastCpu; }
    int MemLoad() const { return m_lastRam; }
    int ProgramMb() const { return m_programMb.load(); }
    const SystemLoad::Counters& Counters() const { return m_counters; }

signals:
    void sig_normal();
    void sig_red();
    // true: the program's memory stayed above 700 MB; false: the CPU stayed above 90 %.
    void sig_full(bool memory);

public slots:
    // Reads /proc and calls Update.
    void TimerUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // While shown: a mouse press in any other window of the program, outside the popup, hides it, as
    // losing the focus does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static int MemoryLoop(void* self);
    void BuildForm();

    CMyThread* m_worker = nullptr;
    std::mutex m_stopMutex; // guards m_stop with m_stopWake
    std::condition_variable m_stopWake;
    bool m_stop = false;
    QPixmap m_background;
    QProgressBar* m_pgbCPU = nullptr;
    QProgressBar* m_pgbRAM = nullptr;
    QLabel* m_labncpu = nullptr;
    QLabel* m_labnram = nullptr;
    QTimer* m_timer = nullptr;
    SystemLoad::CpuTimes m_times;
    bool m_haveTimes = false;
    int m_lastCpu = 0;
    int m_lastRam = 0;
    std::atomic<int> m_programMb{0};
    SystemLoad::Counters m_counters;
};
