#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QTextBrowser;

// The preview form of the document engine: the viewer, the mode box and the four buttons. `DocPrint`
// adds the behaviour.
class DocPrintGui : public QDialog
{
    Q_OBJECT

public:
    explicit DocPrintGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});
    ~DocPrintGui() override;

public Q_SLOTS:
    virtual void fitDocument();
    virtual void mode_activated(int index);
    virtual void languageChange();
    virtual void printPage();
    virtual void emailPage();
    virtual void processPage();
    virtual void closePage();

protected:
    QGridLayout* DocPrintGuiLayout = nullptr;
    QTextBrowser* view = nullptr;
    QFrame* frame3 = nullptr;
    QHBoxLayout* layout2 = nullptr;
    QComboBox* comboBox1 = nullptr;
    QPushButton* pushButton1 = nullptr;
    QPushButton* pushButton2 = nullptr;
    QPushButton* pushButton3 = nullptr;
    QPushButton* pushButton4 = nullptr;
};
