#include "Store.h"
#include "mainwindow/Window.h"
