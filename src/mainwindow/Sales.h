#pragma once

#include "mainwindow/SalesGui.h"

// The main window: the till and the back-office commands, around the login loop.
class Sales : public SalesGui
{
    Q_OBJECT

public:
    explicit Sales(QWidget* parent = nullptr, const char* name = nullptr);
    ~Sales() override;

public Q_SLOTS:
    // Ends the current session, if any, and asks for a login until one succeeds.
    void logout() override;

protected:
    // Shows who is logged in.
    virtual void showUser();
};

// The program's main window; null until start-up creates it.
extern Sales* shop;
