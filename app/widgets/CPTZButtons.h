#pragma once
// The round PTZ direction pad (127 x 127): eight ring sectors around a round centre, each a
// CPushButton as large as the pad and masked to its polygon (PtzPadGeometry), so a press lands on
// the part under the mouse and nothing reacts in the square's corners or the seams. The pad's three
// pictures (normal, hover, pressed or checked) come from the skin's LiveView folder; each part shows
// its own piece. The centre part is checkable, so that marking it (setBtnChecked) shows the pressed
// picture. GUI thread only.
#include <QSize>
#include <QWidget>

class CPushButton;

class CPTZButtons : public QWidget {
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget* parent = nullptr);
    ~CPTZButtons() override;

    // Public: the PTZ panel connects sig_btnClick(int,int) of each part directly.
    CPushButton* btnUp = nullptr;
    CPushButton* btnUpRight = nullptr;
    CPushButton* btnUpLeft = nullptr;
    CPushButton* btnRight = nullptr;
    CPushButton* btnDown = nullptr;
    CPushButton* btnDownLeft = nullptr;
    CPushButton* btnDownRight = nullptr;
    CPushButton* btnLeft = nullptr;
    CPushButton* btnCenter = nullptr;

private:
    QSize m_padSize;
};
