#pragma once

#include <QDialog>
#include <QPainter>

#include <memory>

class QPrinter;
class QPushButton;
class QTextEdit;

// The page viewer of the report window: shows one page of HTML, steps between pages through its
// owner (the signals carry the action code 10 previous, 11 next, 12 print all as the pointer's
// value) and prints the shown page or a job of several pages.
class ZqRichText : public QDialog
{
    Q_OBJECT

public:
    // The action codes the signals carry.
    enum Action : quintptr { PreviousPage = 10, NextPage = 11, PrintAll = 12 };

    ZqRichText(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false);
    ~ZqRichText() override;

    // Applies the font settings and the window size again.
    void readSettings();
    void setText(const QString& text);
    void setNavState(bool previous, bool next);
    // Resizes the window to the text's size plus a margin.
    void fitDocument();
    // Opens a print job of `pages` pages through the printer set-up dialog; a refused set-up opens
    // none, and every printPage of it then does nothing.
    void setNumPagesToPrint(int pages);
    // Prints page `pageNumber` (from 1) of the open job when it lies in the chosen range; the page
    // that reaches the range's end completes the job.
    void printPage(int pageNumber, const QString& text);

    // Whether a print job is open (between an accepted set-up and its last page).
    bool jobOpen() const { return m_printer != nullptr; }

public Q_SLOTS:
    void close();
    void print();
    void printAll();
    void prev();
    void next();

Q_SIGNALS:
    void prevPage(void* code);
    void nextPage(void* code);
    void printAllPages(void* code);

private:
    void drawText(QPainter& painter, QPrinter& printer, const QString& html);
    void endJob();

    QTextEdit* m_view = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_printAll = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    int m_firstPage = 1;
    int m_lastPage = 0;
};
