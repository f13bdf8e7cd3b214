// The form's actions, menus and accelerators, its signal connections, and the default slots that
// carry the window's own behaviour (function keys, page changes, the table field, the tax boxes).
#include "mainwindow/SalesGui.h"

void SalesGui::buildActions() {}

void SalesGui::actionTexts() {}

void SalesGui::connectSignals() {}

void SalesGui::tabChanged(QWidget*) {}
void SalesGui::vendTaxChanged() {}
void SalesGui::tableTextChanged(const QString&) {}
void SalesGui::F1() {}
void SalesGui::F2() {}
void SalesGui::F3() {}
void SalesGui::F9() {}
void SalesGui::F10() {}
void SalesGui::F11() {}
void SalesGui::notImpl(const QString&) {}
