#pragma once
// The message record between the pages and the logic threads. It sits in the bottom types library
// so that the foundation's queue and register, the logic layer and the pages all carry the one record.
#include <QMetaType>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Message kinds.
enum Inner_Msg_Kind { MSG_KIND_REQUEST = 0, MSG_KIND_RESPONSE = 1, MSG_KIND_NOTIFY = 2 };

// Window kind of a live-view open request.
enum WndKind {
    WND_KIND_LIVE = 0,
    WND_KIND_LIVE_USER = 1,
    WND_KIND_ALARM = 2,
    WND_KIND_TOUR = 3,
    WND_KIND_SINGLE = 4,
    WND_KIND_EMAP = 5
};

// A plain record copied whole everywhere; every builder zeroes it first. The parameters are
// pointer-sized so a pane, a native window id or a buffer address fits. It never leaves the process,
// so only its field order is fixed.
struct Inner_Msg_t {
    int id;             // message id
    int kind;           // Inner_Msg_Kind
    int seq;            // request number (written by CAppContext::RegisterRequest for GUI requests)
    int result;         // result of a response: 0 success, negative an error
    intptr_t param[11]; // payload by id; param[6] is the device id in nearly every message
    char text1[256];    // first text, path or embedded record
    char text2[256];    // second text, path or embedded record
    int context;        // key of a saved request or deferred message; copied into the response
};

static_assert(std::is_trivially_copyable<Inner_Msg_t>::value, "Inner_Msg_t is copied as bytes");
static_assert(offsetof(Inner_Msg_t, param) == 16, "Inner_Msg_t: four ints, then the parameters");
static_assert(offsetof(Inner_Msg_t, text1) == 16 + 11 * sizeof(intptr_t), "Inner_Msg_t field order");
#if defined(__x86_64__)
static_assert(sizeof(Inner_Msg_t) == 624, "Inner_Msg_t on x86-64: 4 ints, 11 intptr_t, 2 x 256, int, pad");
#endif

Q_DECLARE_METATYPE(Inner_Msg_t)
