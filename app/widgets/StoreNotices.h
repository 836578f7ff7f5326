#pragma once
// Lets the data stores tell the user what went wrong: installs the GUI side of the stores' notice
// hooks (the user store shows the program's message box when it cannot open userinfo.xml to change
// a password). Call once on the GUI thread after the application object exists.
void InstallStoreNotices();
