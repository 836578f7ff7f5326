// Start-up of the program: the application object, then the program's start-up steps and event loop
// (RunProgram). Everything else lives in the subsystem libraries.
#include <QApplication>

#include "ProgramStart.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunProgram();
}
