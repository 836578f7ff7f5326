#pragma once
// The main window's load monitor held: its timer and memory worker stopped, so the machine's own load
// (a CI runner busy with parallel builds) raises no load warning over what a test reads or clicks. A
// test that wants a warning feeds the popup its readings (CPUandRAM::Update, RaiseLoadWarning) or calls
// the title bar's slot itself. GUI thread.
#include <QByteArray>
#include <QSignalSpy>

#include "CPUandRAM.h"
#include "FatherTabWidget.h"

inline void HoldLoadMonitor(FatherTabWidget& window)
{
    if (CPUandRAM* popup = window.LoadPopup())
        popup->Stop();
}

// Feeds the popup the readings of a machine whose CPU is busy all the time (memory 40 % in use, the
// program small) until it raises a load warning, at most 20 checks; false without one. `sample` counts
// the readings fed so far, so that each call goes on from the last (the CPU times only grow).
inline bool RaiseLoadWarning(CPUandRAM* popup, int* sample)
{
    static const QByteArray kMemInfo = "MemTotal:       1000000 kB\nMemAvailable:    600000 kB\n";
    QSignalSpy full(popup, &CPUandRAM::sig_full);
    for (int i = 0; i < 20 && full.isEmpty(); ++i)
        popup->Update("cpu  " + QByteArray::number(100000 + 1000 * ++*sample) + " 0 0 5000 0 0 0 0 0 0\n",
                      kMemInfo, 100);
    return !full.isEmpty();
}
