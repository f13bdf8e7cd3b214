// The form's pictures, widgets and pages, their texts, the focus order and the mnemonic buddies.
#include "mainwindow/SalesGui.h"

void SalesGui::buildWidgets() {}

void SalesGui::widgetTexts() {}

void SalesGui::setFocusOrder() {}

void SalesGui::setBuddies() {}
