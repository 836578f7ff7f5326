#pragma once
// The ids of the messages between the pages and the logic threads (Inner_Msg_t::id).

// 1..18 are notifications to the GUI; the others go to the logic modules, the module chosen by the id's
// range. The comment says the kind (R request, N notification).
enum Inner_Msg_ID {
    MSG_GUI_LOGIN_STATE = 1,      // param[6] device, param[7] a login handle the GUI is to log out
    MSG_GUI_DEVICE_ALARM = 2,     // param[0] channel, [1] kind, [2] 1 began / 0 ended, [6] device, [7] time
    MSG_GUI_OPEN_RESULT = 3,      // result of opening a live channel in a window
    MSG_GUI_ALARM_LINK = 4,       // param[0] alarm-link task number, param[2] alarm state
    MSG_GUI_LOG = 5,              // an operation-log (param[1] 10) or alarm-log record
    MSG_GUI_STREAM_STATUS = 6,    // status change of a live stream
    MSG_GUI_DATA_STALL = 7,       // stream data stopped arriving
    MSG_GUI_DATA_RESUME = 8,      // stream data arrives again
    MSG_GUI_PLAYBACK_EVENT = 9,   // playback or download progress, end or failure
    MSG_GUI_DEVICE_SAVE = 10,     // param[6] device: its record changed at login, save it
    MSG_GUI_SEARCH_RESULT = 11,   // LAN search start (param[1] -1) and end of a family (param[1] family)
    MSG_GUI_RECORD_STOPPED = 12,  // local recording of a window stopped
    MSG_GUI_DISK_LOW = 13,        // too little disk space for recording
    MSG_GUI_VOLUME = 14,          // answer to 168
    MSG_GUI_DECODE_PASSWORD = 15, // a decoder needs a decode password
    MSG_GUI_FILE_WRITTEN = 16,    // a snapshot or capture file was written
    MSG_GUI_DEVICE_UPDATED = 17,  // param[6] device: its data or login state changed at a login attempt
    MSG_GUI_COLOR = 18,           // answer to 166

    MSG_DEVICE_DISCONNECTED = 101, // N router: fans out 171 and 354

    MSG_RP_CLOSE_VIEW = 152,    // R
    MSG_RP_STOP_CHANNEL = 153,  // R
    MSG_RP_CLOSE_DEVICE = 154,  // R
    MSG_RP_SWAP_WINDOWS = 156,  // R
    MSG_RP_START_RECORD = 157,  // R
    MSG_RP_STOP_RECORD = 158,   // R
    MSG_RP_SWITCH_STREAM = 159, // R
    MSG_RP_OPEN_VIEW = 160,     // N
    MSG_RP_CAPTURE = 162,       // N
    MSG_RP_SOUND_ON = 163,      // N
    MSG_RP_SOUND_OFF = 164,     // N
    MSG_RP_SET_COLOR = 165,     // N
    MSG_RP_GET_COLOR = 166,     // N
    MSG_RP_SET_VOLUME = 167,    // N
    MSG_RP_GET_VOLUME = 168,    // N
    MSG_RP_PTZ_RECT = 169,      // N
    MSG_RP_ZOOM_RECT = 170,     // N
    MSG_RP_DEVICE_GONE = 171,   // N from the router

    MSG_LOGIN_DEVICE = 202,    // R
    MSG_DEVICE_ADDED = 203,    // N
    MSG_DEVICE_DELETED = 204,  // N
    MSG_DEVICE_MODIFIED = 205, // N
    MSG_LOGOUT_DEVICE = 206,   // N

    MSG_PTZ_GET_PRESETS = 252,       // R
    MSG_PTZ_SET_PRESET = 253,        // R
    MSG_PTZ_DEL_PRESET = 254,        // R
    MSG_PTZ_GET_CRUISES = 255,       // R
    MSG_PTZ_ADD_CRUISE_POINT = 256,  // R
    MSG_PTZ_DEL_CRUISE_POINT = 257,  // R
    MSG_PTZ_DEL_CRUISE = 258,        // R
    MSG_PTZ_MOVE = 259,              // R
    MSG_PTZ_LENS = 260,              // R
    MSG_PTZ_CONTROL = 261,           // R
    MSG_CFG_GET = 262,               // R
    MSG_CFG_SET = 263,               // R
    MSG_CFG_GET_CHANNEL_NAMES = 264, // R
    MSG_CFG_SET_CHANNEL_NAMES = 265, // R
    MSG_CFG_GET_DIGI_TOUR = 267,     // R
    MSG_CFG_SET_DIGI_TOUR = 268,     // R
    MSG_CFG_LINK_DECODER = 269,      // R
    MSG_CFG_GET_DECODER = 270,       // R
    MSG_CFG_SET_DECODER = 271,       // R
    MSG_CFG_RELOGIN = 272,           // R
    MSG_IO_CONTROL = 273,            // R
    MSG_CFG_SET_NET = 274,           // R
    MSG_CFG_SET_NET_OVER_LAN = 275,  // R
    MSG_MOUSE_CLICK = 276,           // N
    MSG_SYNC_TIME = 277,             // N
    MSG_SEARCH_DEVICE = 278,         // N

    MSG_TALK_START = 352,       // R
    MSG_TALK_STOP = 353,        // R or N
    MSG_TALK_DEVICE_GONE = 354, // N from the router

    MSG_PB_QUERY_RECORD = 402, // R
    MSG_PB_OPEN = 403,         // R
    MSG_PB_CLOSE = 404,        // R
    MSG_PB_PAUSE = 405,        // R
    MSG_PB_SEEK = 406,         // R
    MSG_PB_SPEED = 407,        // R
};
