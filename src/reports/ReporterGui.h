#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeView;

// The report window's form: the title, the list and the four buttons. `Reporter` gives the slots
// their work.
class ReporterGui : public QDialog
{
    Q_OBJECT

public:
    explicit ReporterGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    ~ReporterGui() override;

public Q_SLOTS:
    virtual void chartPage();
    virtual void languageChange();
    virtual void printPage();
    virtual void closePage();
    virtual void exportPage();

protected:
    QGridLayout* ReporterGuiLayout = nullptr;
    QLabel* textLabel1 = nullptr;
    QTreeView* list = nullptr;
    QHBoxLayout* layout2 = nullptr;
    QPushButton* pushButton1 = nullptr;
    QPushButton* pushButton2 = nullptr;
    QPushButton* pushButton4 = nullptr;
    QPushButton* pushButton3 = nullptr;
};
