#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// A bold prompt over a list of texts, with "&OK" and "&Cancel": exec() gives 1 for "&OK" (the text
// left selected is then getValue()) and 0 for "&Cancel" or the window closed. The waiter cash-up
// chooses its waiter with it.
class ComboDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ComboDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags fl = {});

    // The prompt, and the texts to choose from in their order; the first is selected.
    virtual void setup(QString prompt, QStringList items);
    // The selected text; empty when the list is empty.
    virtual QString getValue();

    QLabel* textLabel1;
    QComboBox* comboBox1;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

public Q_SLOTS:
    // The caption, the button texts and the default prompt.
    virtual void languageChange();
};
