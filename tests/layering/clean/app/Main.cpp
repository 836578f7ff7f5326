#include "mainwindow/Window.h"
#include "Store.h"
