#pragma once
// The skin's own style sheets, read by the widgets that dress themselves (the dialog base, the
// check-box header, the date-time edit). GUI thread.
#include <QString>

// The file at the application context's style-sheet folder followed by fileName (which begins with
// "/", e.g. "/dialogsheet.qss"), read whole as UTF-8 text with every ".*?" replaced by the skin
// folder. A missing or unreadable file gives an empty text; nothing is reported.
QString ReadSkinStyleSheet(const QString& fileName);
