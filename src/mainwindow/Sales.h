#pragma once

#include "mainwindow/SalesGui.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

class HelpClient;
class QLCDNumber;
class QShortcut;
class QTcpSocket;
class QTimer;
class Reporter;
class VendTable;

// The main window: the till and the back-office commands, around the login loop.
class Sales : public SalesGui
{
    Q_OBJECT

public:
    explicit Sales(QWidget* parent = nullptr, const char* name = nullptr);
    ~Sales() override;

    // Objects that live as long as the window (children of the window).
    QString installDir;
    HelpClient* helpClient = nullptr;
    VendTable* vendTable = nullptr;
    Reporter* reporter = nullptr;
    QTcpSocket* semperSocket = nullptr;
    QTimer* permissionTimer = nullptr;
    QLCDNumber* clockDisplay = nullptr;
    QLineEdit* itemEdit = nullptr;    // the line edit of `ItemComboBox`
    QShortcut* editBillKey = nullptr; // Ctrl+F12

    // Translated line-type caption -> the untranslated one.
    QHash<QString, QString> typeTables;
    // A backslash followed by "n" or "N": the newline escape of text stored in the database.
    QRegularExpression newlinePattern;
    // The message to the Semper link and its reply.
    QString semperMessage;
    QString semperReply;
    // The receipt number kept for a receipt that is written again; -1 for none.
    int reservedReceiptNumber = -1;

public Q_SLOTS:
    // Ends the current session, if any, and asks for a login until one succeeds.
    void logout() override;

    // Tick of `permissionTimer`: the user's frame, clock and rights.
    virtual void checkGuiPerms();
    // A column of the sale list was resized: stores the layout of the user.
    virtual void doSizeChanges(int section, int oldSize, int newSize);
    virtual void itemCleanup(const QString& text);
    virtual void itemReturnPressed();

    // The Semper link socket.
    virtual void socketConnected();
    virtual void socketConnectionClosed();
    virtual void socketReadyRead();
    virtual void socketError(int error);
    virtual void closeConnection();

protected:
    // Shows who is logged in.
    virtual void showUser();
    // The user's sizes, style and language.
    virtual void applySizes();
    // Fills the price-tier combo box.
    virtual void checkPriceTiers();

    // ===== login loop, logout and quit; user rights; per-user sizes, style and language =====
public:
    // ===== end of login, rights and layout =====

    // ===== item lookup, price tiers, sale lines, compositions =====
public:
    // ===== end of items and sale lines =====

    // ===== sale posting and pending bills =====
public:
    // ===== end of sale posting and pending bills =====

    // ===== tender, change and receipt processing =====
public:
    // ===== end of tender and receipts =====
};

// The program's main window; null until start-up creates it.
extern Sales* shop;
