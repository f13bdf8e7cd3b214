#pragma once

#include <QPushButton>

// A push button in the bold face the report forms use for their buttons.
inline QPushButton* boldButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}
