#pragma once

#include <QMainWindow>

class QLabel;

// The main-window form: builds the widgets and sets their texts; `Sales` adds the behaviour.
class SalesGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit SalesGui(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~SalesGui() override;

public Q_SLOTS:
    virtual void languageChange();

protected:
    QLabel* userLabel = nullptr;
};
