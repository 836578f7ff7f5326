#pragma once
// The main window (FatherTabWidget, a layer above the widget kit) as a plain QObject, so that the
// kit's widgets connect themselves to its signals by their declared signatures without including
// its header. The main window sets itself here in its constructor and clears the link in its
// destructor. GUI thread only.
#include <QObject>

void SetMainWindowObject(QObject* window);
// Null while no main window exists.
QObject* MainWindowObject();
