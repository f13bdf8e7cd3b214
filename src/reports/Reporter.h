#pragma once

#include <QWidget>

// The report window: one for the main window, kept for its whole life; each report command hands
// it the report it built.
class Reporter : public QWidget
{
    Q_OBJECT

public:
    explicit Reporter(QWidget* parent = nullptr, const char* name = nullptr);
};
