#pragma once
// The enums of the video-window interface. The values are what the program and the library exchange
// (pane buttons, window kinds, scale modes, message kinds); the names of the enumerators are ours.

// The kind of a CPaneron, fixed at construction.
enum _WND_TYPE {
    WND_TYPE_LIVE = 0,     // live view: monitor panes, the live tool bar
    WND_TYPE_ALARM = 1,    // alarm video: alarm panes, no tool bar
    WND_TYPE_PLAYBACK = 2, // playback: playback panes, the playback tool bar
    WND_TYPE_TOUR = 3,     // tour: tour panes, the live tool bar in its tour form
};

// How the current page is shown.
enum __WND_SHOW_MODE {
    WND_SHOW_GRID = 0,     // the page's panes in the cells of the layout
    WND_SHOW_SINGLE = 1,   // one pane per page over the display area (a one-pane layout)
    WND_SHOW_ENLARGED = 2, // one pane of the page enlarged, the others hidden
};

// The buttons of panes, title bar and tool bars. 2 and 10 are not used.
enum Btn_type_EX {
    BTN_STOP = 0,
    BTN_LOCAL_RECORD = 1, // toggle
    BTN_SNAPSHOT = 3,
    BTN_AUDIO = 4, // toggle
    BTN_ZOOM = 5,  // toggle: region selection
    BTN_PREVIOUS_PAGE = 6,
    BTN_NEXT_PAGE = 7,
    BTN_CLOSE = 8, // title bar close; also ends the remote-mouse mode
    BTN_SAVE_VIEW = 9,
    BTN_REMOTE_CONTROL = 11, // ends the remote-mouse mode
    BTN_OPEN_FILE = 12,
    BTN_PLAY_PAUSE = 13, // toggle
    BTN_FAST = 14,
    BTN_SLOW = 15,
    BTN_PLAYBACK_CONFIG = 16,
    BTN_VIEW_TYPE = 17,
    BTN_SPLIT_1 = 18,
    BTN_SPLIT_4 = 19,
    BTN_SPLIT_6 = 20,
    BTN_SPLIT_8 = 21,
    BTN_SPLIT_9 = 22,
    BTN_DOWNLOAD = 23,
    BTN_ALARM_STOP = 24, // the floating title bar's stop over an alarm pane
};

// The scale mode of a pane's picture (width : height).
enum WndScase {
    SCASE_VIDEO = 0, // the video's own size
    SCASE_FILL = 1,
    SCASE_1_1 = 2,
    SCASE_4_3 = 3,
    SCASE_3_4 = 4,
    SCASE_5_4 = 5,
    SCASE_4_5 = 6,
    SCASE_16_9 = 7,
    SCASE_9_16 = 8,
    SCASE_64_9 = 9,
    SCASE_9_64 = 10,
};

// 1 the 24-hour time line; any other value the progress slider of the file.
enum PlaybackViewType {
    PLAYBACK_VIEW_SLIDER = 0,
    PLAYBACK_VIEW_TIMELINE = 1,
};

// The kind of a text given to a pane. 0 and 2 are not used.
enum WndMessage_type {
    WND_MSG_SPEED = 1, // the integer parameter carries the speed (1024 = normal)
    WND_MSG_TITLE = 3,
    WND_MSG_SUBTITLE = 4, // the second title line
    WND_MSG_MESSAGE = 5,  // a message shown on the surface
};
