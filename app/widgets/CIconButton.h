#pragma once
// A push button whose icon is one frame of a four-frame picture strip (frames side by side): frame 1
// while hovered, 2 while pressed, and the normal frame (0 in the dark skin, 3 in the light one)
// otherwise. Without a strip, or while disabled, the icon is left alone. GUI thread only.
#include <QPushButton>

class CIconButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kFrames = 4;
    static constexpr int kHoverFrame = 1;
    static constexpr int kPressedFrame = 2;

    explicit CIconButton(QWidget* parent = nullptr);
    ~CIconButton() override;

    // Stores the strip and shows its normal frame.
    void setIconPath(const QString& path);
    int normalFrame() const { return m_normalFrame; }
    // The frame shown last (-1 before a strip is set).
    int shownFrame() const { return m_shownFrame; }

public slots:
    // After a click: a checked button shows the hover frame.
    void btnclick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showFrame(int frame);

    QString m_stripPath;
    bool m_hovered = false;
    bool m_hasStrip = false;
    int m_normalFrame = 3;
    int m_shownFrame = -1;
};
