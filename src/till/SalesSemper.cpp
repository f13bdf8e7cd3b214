#include "mainwindow/Sales.h"
