#pragma once
// The enums of the video-window interface, shared by the split window, its panes and its tool bars.
// The values are fixed (the program stores and sends them); the enumerator names are the library's.
#include <QMetaType>

// The kind of a split window, fixed at construction.
enum _WND_TYPE { WND_LIVE = 0, WND_ALARM = 1, WND_PLAYBACK = 2, WND_TOUR = 3 };

// How the panes of a page are shown: the layout's grid, one pane per page, one pane enlarged.
enum __WND_SHOW_MODE { SHOW_GRID = 0, SHOW_SINGLE = 1, SHOW_ENLARGED = 2 };

// The buttons of panes, title bar and tool bars (2 and 10 are not used).
enum Btn_type_EX {
    BTN_STOP = 0,
    BTN_RECORD = 1,
    BTN_SNAPSHOT = 3,
    BTN_AUDIO = 4,
    BTN_ZOOM = 5,
    BTN_PREV_PAGE = 6,
    BTN_NEXT_PAGE = 7,
    BTN_CLOSE = 8,
    BTN_SAVE_VIEW = 9,
    BTN_REMOTE_CONTROL = 11,
    BTN_OPEN_FILE = 12,
    BTN_PLAY = 13,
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
    BTN_ALARM_STOP = 24,
};

// The scale mode of a pane's picture (width : height).
enum WndScase {
    SCALE_VIDEO = 0,
    SCALE_FILL = 1,
    SCALE_1_1 = 2,
    SCALE_4_3 = 3,
    SCALE_3_4 = 4,
    SCALE_5_4 = 5,
    SCALE_4_5 = 6,
    SCALE_16_9 = 7,
    SCALE_9_16 = 8,
    SCALE_64_9 = 9,
    SCALE_9_64 = 10,
};

// The progress row of the playback tool bar: 1 the 24-hour time line, any other value the file slider.
enum PlaybackViewType { VIEW_FILE = 0, VIEW_TIME_LINE = 1, VIEW_FILE_SLIDER = 2 };

// The kind of a text given to a pane (0 and 2 are not used).
enum WndMessage_type { MSG_SPEED = 1, MSG_TITLE = 3, MSG_SECOND_TITLE = 4, MSG_SURFACE = 5 };

Q_DECLARE_METATYPE(Btn_type_EX)
