#pragma once
// Hands the signals of a service object on to an object that declares signals of the same
// signatures: the pages connect themselves to the main window's signals, while the main window's
// services live in classes of their own that emit the same signals.
//
// GUI thread, while both objects exist; a connection ends when either object is destroyed. A relayed
// signal emitted on another thread reaches the target queued (the target lives on the GUI thread), so
// its argument types must be known to the meta-type system (RegisterRecordTypes).
#include <QStringList>

class QObject;

// Connects every signal that from's class and its bases below QObject declare to the signal of the
// same normalised signature of to. Returns the signatures that to lacks (those stay unconnected).
QStringList RelaySignals(const QObject* from, const QObject* to);
