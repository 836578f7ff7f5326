#pragma once
// The library's style values and resource folders, and the style files beside the skins:
// OEMStyle.conf (resources folder; groups Paneron_MonitoBar and Paneron_Widget), IconSetting.Conf
// (icons folder; group PTZ: icon key -> picture file) and PicSetting.Conf (buttons folder; one group
// per button look).
//
// Folders are resolved against the program folder ("../Resources/icons/", "../Resources/",
// "../Resources/buttons/", "../../Resources/"), kept absolute without a trailing separator, and empty
// when missing. The constructor reads no file; the OEMStyle.conf loaders run only when called. A style
// file holding a serialised Qt value ("@Variant(", which Qt's INI reader decodes trusting the lengths
// inside it) is read as absent.
//
// Threads: GUI thread only; instance() is not guarded. Every CPaneron's destructor calls release(), so
// the next user gets the defaults again.
#include "PaneronExport.h"

#include <QColor>
#include <QString>

class PANERON_EXPORT CStyleConfig {
public:
    static CStyleConfig* instance();
    static void release();

    // Resolves the folders against programDir (the running program's folder for instance()).
    explicit CStyleConfig(const QString& programDir);

    // The icons folder for an empty key; otherwise icons folder + "/" + IconSetting.Conf's PTZ/key.
    QString GetIconPath(const QString& key) const;
    QString GetResourcePath() const { return m_resourcesFolder; }
    QString GetButtonsPath() const { return m_buttonsFolder; }
    QString GetUpperResourcePath() const { return m_upperResourcesFolder; }

    // Paneron_MonitoBar of OEMStyle.conf into the bar metrics and the monitor bar style; absent keys
    // load as 0 / empty.
    void LoadMonitorBarStyle();
    // Paneron_Widget of OEMStyle.conf into the background colour (kept when flushColor is unreadable),
    // the title style and the widget style.
    void LoadWidgetStyle();
    // The text of key ("group/name") in resources folder + "/" + fileName; empty when absent.
    QString ReadStyleValue(const QString& key, const QString& fileName) const;
    // A four-state QToolButton style sheet from group name (Normal, Hover, Check, Disable) of
    // buttons folder + "/" + fileName.
    QString BuildButtonStyleSheet(const QString& name, bool hideMenuIndicator, const QString& fileName) const;

    QColor BackgroundColor() const { return m_background; }
    QString MonitorBarStyle() const { return m_monitorBarStyle; }
    QString TitleStyle() const { return m_titleStyle; }
    QString WidgetStyle() const { return m_widgetStyle; }
    int BarPlace() const { return m_barPlace; }
    int BarHeight() const { return m_barHeight; }
    int ContentSpace() const { return m_contentSpace; }
    int StopButtonHeight() const { return m_stopHeight; }
    int StopButtonMaxWidth() const { return m_stopMaxWidth; }
    int StopButtonMinWidth() const { return m_stopMinWidth; }
    int OneScreenButtonHeight() const { return m_oneScreenHeight; }
    int OneScreenButtonWidth() const { return m_oneScreenWidth; }

private:
    QString m_iconsFolder;
    QString m_resourcesFolder;
    QString m_buttonsFolder;
    QString m_monitorBarStyle;
    QString m_titleStyle;
    QString m_widgetStyle;
    QString m_upperResourcesFolder;
    QColor m_background{249, 249, 249, 255};
    int m_barPlace = 0;
    int m_barHeight = 28;
    int m_contentSpace = 0;
    int m_stopHeight = 25;
    int m_stopMaxWidth = 75;
    int m_stopMinWidth = 75;
    int m_oneScreenHeight = 25;
    int m_oneScreenWidth = 41;
};

// "r:g:b" (decimal) into colour's red, green and blue; the colour is left as it is when the text is
// empty or its first ":" is not after the first character.
PANERON_EXPORT void ParseColorText(const QString& text, QColor* colour);

// Whether the style file at path may go to Qt's INI reader (true for an absent file): false for one
// holding a serialised Qt value ("@Variant(", which the program never writes), since the reader decodes
// such a value trusting the lengths inside it. Such a file is read as absent.
PANERON_EXPORT bool StyleFileReadable(const QString& path);
