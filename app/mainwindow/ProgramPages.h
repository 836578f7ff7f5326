#pragma once
// The program's pages by type: what the page registry builds when a page is first asked for. A type
// without a page of its own in this build gets the registry's placeholder.
//
// GUI thread only; the caller owns the page (it has no parent).
class CAlarmVideoDlg;
class QWidget;

// type: a CGuiCenter::PageType; liveIndex: the live-view page's number 0..3 (other types ignore it).
QWidget* MakeProgramPage(int type, int liveIndex);

// The main window's alarm video pop-up (hidden, parent: the main window), hearing the live service's
// window messages, titles and resets of alarm windows. Made once, at the main window's construction.
CAlarmVideoDlg* MakeAlarmVideoDialog(QWidget* mainWindow);
