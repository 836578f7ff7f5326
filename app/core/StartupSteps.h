#pragma once
// The decisions of the program's start-up, as plain functions so that they can be tested without
// running the dialogs. Stateless; main calls them on the GUI thread.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The program name of a program file path: the text after the last "/" up to the last "." (the
// whole rest when no "." follows); it is the title of the login dialog and the main window.
QString ProgramNameFromPath(const QString& path);

// The style sheet text with every literal ".*?" replaced by the skin folder path.
QString ApplySkinPath(QString styleSheet, const QString& skinPath);

// Top-left corner that centres a window of size in an available area of the screen, in screen
// coordinates (a panel at the top or a screen right of the first moves the area). A window larger than
// the area starts at the area's corner, so its title bar stays reachable.
QPoint CentredPosition(const QRect& available, const QSize& window);

enum class StartStep { Wizard, Login, MainWindow, Exit };

// Login/First "true" exactly runs the wizard; anything else the login dialog.
StartStep FirstStartStep(const QString& loginFirst);
// An accepted wizard (result 1) leads to the login only when it asked for it, otherwise straight to
// the main window; a rejected one ends the program.
StartStep StepAfterWizard(int result, bool showLoginAfterWizard);
// A successful login (result 1) leads to the main window; anything else ends the program.
StartStep StepAfterLogin(int result);

// Registers the records that travel by value or by reference through queued signals, each under its
// type name and its name followed by "&": Inner_Msg_t, VG_Record_Result_Info, LOGININFO,
// VG_NET_CONFIGURE and VG_CONFIG_NET_COMMON. Before any queued connection carries them.
void RegisterRecordTypes();
