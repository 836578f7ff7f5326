#pragma once
// The video-window library's pane pictures of both skins: the idle pane background
// (LiveView/wndBackGround.png), the mouse-PTZ and drag cursors and the floating title bar's buttons
// (VideoWidget/...). Returns false when a file cannot be written.
#include <QString>

bool WritePanePictures(const QString& outFolder);
