#pragma once
// A tile of the new-tab launcher: a picture (fitted into 70 x 70) with a caption in a 40-pixel band
// under it, painted by the button itself, on a rounded highlight while the mouse is over it. Without
// a picture path nothing is painted. GUI thread only.
#include <QToolButton>
#include <QVariant>

class QPropertyAnimation;

class CPictureToolButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kCaptionBandPx = 40;
    static constexpr int kPictureSidePx = 70;

    explicit CPictureToolButton(QWidget* parent = nullptr);
    ~CPictureToolButton() override;

    // The caption font: "微软雅黑" 11 point bold in the dark skin (kind 1); otherwise "宋体" 10 point
    // bold, or Arial 10 point bold when the language is not the first of the list.
    static QFont CaptionFont(int skinType, int languageIndex);

    bool isHovered() const { return m_hovered; }
    QString caption() const { return m_caption; }
    QString imagePath() const { return m_imagePath; }

signals:
    void sig_mouseleave();
    void sig_mousestay();

public slots:
    void slot_enterImageChanged(const QVariant& value);
    void slot_leaveImageChanged(const QVariant& value);
    void setText(const QString& text);
    void setImage(const QString& path);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    QPropertyAnimation* m_enterAnimation = nullptr;
    QPropertyAnimation* m_leaveAnimation = nullptr;
    QString m_caption;
    QString m_imagePath;
};
