#pragma once
// A tool button that shows one of up to eight state pictures from a picture settings file
// (PicSetting.Conf form, buttons folder) and switches between them itself as the mouse enters,
// leaves, presses and releases. States: 0 normal, 1 hover, 2 pressed, 3 disabled, 4..7 the same while
// checked; the font colour of a state is entry state % 4. Without pictures it is a plain QToolButton.
//
// Threads: GUI thread.
#include "PaneronExport.h"

#include <QStringList>
#include <QToolButton>

class PANERON_EXPORT CVideoPicButton : public QToolButton {
    Q_OBJECT
public:
    explicit CVideoPicButton(QWidget* parent = nullptr);

    // Group name of buttons folder + "/" + fileName: Normal, Hover, Click, Disable (and CheckNormal ...
    // CheckDisable when checkable), FontNormal ... FontDisable when FontNormal is set.
    void LoadImages(const QString& name, bool styleSheetMode, const QString& fileName);
    void SetImageList(const QStringList& images);
    void SetFontColors(const QStringList& colours);
    // Shows a state; does nothing with fewer than four pictures or a state above 7.
    void SetState(int state);
    void SetEnabledState(bool enable);

    // The state last shown (-1 before any); the tests follow the state machine through it.
    int ShownState() const { return m_shown; }
    const QStringList& Images() const { return m_images; }

public slots:
    void on_clicked(bool bcheck);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Checked() const { return m_checkable && isChecked(); }

    QStringList m_images;
    QStringList m_fontColours;
    QString m_buttonsFolder;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_checkable = false;
    bool m_fontColoursOn = false;
    bool m_styleSheetMode = false;
    int m_shown = -1;
};
