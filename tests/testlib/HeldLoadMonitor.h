#pragma once
// The main window's load monitor held: its timer and memory worker stopped, so the machine's own load
// (a CI runner busy with parallel builds) raises no load warning over what a test reads or clicks. A
// test that wants a warning feeds the popup its readings (CPUandRAM::Update) or calls the title bar's
// slot itself. GUI thread.
#include "CPUandRAM.h"
#include "FatherTabWidget.h"

inline void HoldLoadMonitor(FatherTabWidget& window)
{
    if (CPUandRAM* popup = window.LoadPopup())
        popup->Stop();
}
