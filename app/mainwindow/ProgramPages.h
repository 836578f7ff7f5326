#pragma once
// The program's pages by type: what the page registry builds when a page is first asked for. A type
// without a page of its own in this build gets the registry's placeholder.
//
// GUI thread only; the caller owns the page (it has no parent).
class CAlarmVideoDlg;
class CEMapDlg;
class FatherTabWidget;
class QWidget;

// type: a CGuiCenter::PageType; liveIndex: the live-view page's number 0..3 (other types ignore it).
QWidget* MakeProgramPage(int type, int liveIndex);

// The main window's alarm video pop-up (hidden, parent: the main window), hearing the live service's
// window messages, titles and resets of alarm windows. Made once, at the main window's construction.
CAlarmVideoDlg* MakeAlarmVideoDialog(QWidget* mainWindow);

// The main window's e-map viewer (hidden, parent: the main window; the program's IEmapAlarmView and
// IEmapOpener while it lives), following the main window's device and group deletions. Made once, at
// the main window's construction.
CEMapDlg* MakeEmapDialog(FatherTabWidget* mainWindow);

// The system configuration dialog for one opening: made without parent at 800 x 600, run modally and
// destroyed when it closes. Its save refreshes the window's alarm badge and, after a change of the
// language or the skin, asks for the window's restart; the start entry is the session's entry for
// this program file.
void RunSystemConfig(FatherTabWidget* frame);

// The program's tour executor (the live page's tour button and a restored preview start it): made
// with the main window, after the live request handle; ended before it, stopping a running tour.
void StartTourExecutor();
void EndTourExecutor();

// The backup-progress commands of the record-plan page (and of anyone who asks by type): 0 and 2
// start the backup process with timed recording, 1 pauses it, 3 quits it (state 0), 4 restarts it so
// that it reads its configuration again; other types do nothing. Every command ends with the
// window's sig_BackStatusChange().
void SendBackUpProgress(FatherTabWidget* frame, int type);
