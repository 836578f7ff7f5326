#pragma once
#include <cstdint>

// A pooled record of one alarm or operation event that travels to the pages by its number
// (CAppContext::NewEventEntry / GetEventEntry / ReleaseEventEntry). The number is given when the
// entry is first created and kept for its whole life, also when the pool hands it out again.
// The pool's lock guards handing entries out and back; the fields are written by the holder between
// NewEventEntry and ReleaseEventEntry (the pump thread's log handlers) and read by the GUI thread.
struct EventEntry {
    int nNumber = 0;
    int lDevID = 0;
    uint8_t nChannel = 0;
    uint8_t nEventType = 0;
    uint8_t bAlarm = 0;    // 1 for an entry of the alarm log
    uint8_t bReleased = 0; // 1 once the entry went back to the pool
    int nValue = 0;        // 0 in every entry the program builds
    int64_t nTime = 0;     // seconds since 1970
    int nReserved = 0;
};
