#pragma once
// The files of a first run: what the first-run wizard writes when it is finished, without its
// widgets, so that a test (or a tool that prepares a data folder) writes exactly the same.
//
// WriteFirstRunStores keeps what the operator has: a first run is due where no user exists, and
// where the wizard runs over a data folder that holds users (its Config.ini said so), every user,
// role and saved view stays. It writes, in this order, each step only after the one before succeeded:
//   0. roleinfo.xml, userinfo.xml and viewinfo.xml must be readable (a missing one is started
//      fresh); one that exists but cannot be read is never replaced: the first run fails, nothing
//      is written;
//   1. the role "admin" set to every menu right and "admin role", its channel rights cleared (added,
//      with the next id, where there is none: id 1 in a fresh file);
//   2. the user "admin" set to the admin role, every menu right, "admin user" and the given password
//      enciphered with the suffix "admin", its channel rights cleared (added where there is none);
//   3. one view group named by the key "ViewGroud", only when viewinfo.xml holds no group;
//   4. data.xml afresh with the default device group alone where there is none or it holds nothing to
//      keep (the root group alone, no id handed out); one that holds a device, a channel, a group
//      besides the root or a GlobalID beyond 1 is kept as it is (a damaged data.xml is kept and fails);
//   5. Config.ini, in one write through a temporary file: Login/First "false", the three questions
//      and enciphered answers (SecurityQuestions.h), the four Storage folders under the data
//      folder (FirstRunStorageFolders) and the eight alarm sounds (FirstRunAlarmSounds), both of
//      InstallDefaults.h. Nothing else of the file changes.
// Config.ini is written last, so Login/First reads "false" only when every store was written: any
// failure leaves the first run due, and the next start runs the wizard again. The store paths are
// the application context's; the sound folder is found from the program folder (ProgramDir()).
//
// GUI thread (the stores are GUI-thread stores); no state of its own.
#include <QList>
#include <QPair>
#include <QString>

#include "InstallDefaults.h"
#include "SecurityQuestions.h"

struct FirstRunInput {
    QString password;     // the new password of "admin", as typed
    ThreeTexts questions; // the chosen questions as shown
    ThreeTexts answers;   // the answers as typed
};

// True when every file was written; otherwise false with a short reason in *error (which file
// could not be written, by its name in the data folder).
bool WriteFirstRunStores(const FirstRunInput& input, QString* error = nullptr);
