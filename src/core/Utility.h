#pragma once

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class DocPrint;
class QSerialPort;

// The one business-services object of the program (the global `utils`): the business details of the
// SysInfo row, the session state of the till, number and text conversions, tax and rounding, the
// action log, balances, the login check and the customer-facing devices. Its data members are public:
// the till, the document builders and the dialogs read them directly.
//
// Members are defined in files named for what they do: UtilityCore (fields, construction, load),
// UtilityNumbers (numbers, escaping, tax, rounding, modes), UtilityLog (action log, error box,
// balances, accounts), UtilityLogin (the login check), UtilityDevices (pole display and drawer),
// UtilityPictures (pictures stored as text).
class Utility : public QObject
{
    Q_OBJECT

public:
    Utility();
    ~Utility() override;

    // --- construction and load
    bool initClass(bool reportMissing);
    void newDocPrint();

    // --- numbers, escaping, tax and rounding
    void setLocale(const QString& name);
    QString numStr(double value, int decimals) const;
    double strNum(const QString& text, bool* ok = nullptr) const;
    QString getMarkupValue(int tier) const;
    QString escapeSQL(const QString& text, bool upper) const;
    QString escapeXML(const QString& text, bool upper) const;
    double calcTax(double amount, double rate) const;
    double lessTax(double amount, double rate1, double rate2) const;
    double getTax1() const { return tax1; }
    double getTax2() const { return tax2; }
    double getRounding(double* amount) const;
    void setQuoteMode(bool on);
    void setRefundMode(bool on);
    void setOrderMode(bool on);
    void setWaiter(const QString& name);
    QString getWaiter() const;
    int getAccountNumber() const { return accountNumber; }

    // --- action log, database errors, balances and accounts
    void logAction(const QString& action, const QString& info, const QString& who, char status);
    bool showDBError(const QSqlQuery& query) const;
    double getBalBF(int account, bool withInterest);
    double getBalBF(int account, int invoice);
    void setDetails(int account);
    int getCashAccountNumber();

    // --- login
    bool validateLoginId();

    // --- pole display and cash drawer
    // Shows two lines of 20 characters on the customer display; nothing without a pole port.
    void poleDisplay(const QString& line1, const QString& line2);
    // Whether there is a drawer to open: a drawer port, or a drawer on the receipt printer.
    bool hasCashDraw() const;
    // Opens the drawer on its serial port (behind the display when they share one) or through the
    // receipt printer; nothing without a drawer.
    void openDrawer();

    // --- pictures
    // A picture as the text the picture columns hold (Images.Image, Departments.Image): PNG data
    // with every byte that could upset an SQL literal or an 8-bit text written as an escape. Empty
    // for a null picture.
    QByteArray encodeImage(const QImage& image, int depth) const;
    // The stored text (`length` bytes; nothing beyond is read) back as a picture that fits a touch
    // button of width x (height - 20); with no picture in it, the caption drawn on a width x height
    // picture, or a null picture when there is no caption.
    QImage decodeImage(const char* data, int length, const QString& caption, int width, int height) const;

    // The connection the services run on: the default connection unless a test gives another (a
    // second station).
    QSqlDatabase db() const;
    QString connectionName;

    // --- fields, in declaration order
    double markup[3] = {0, 0, 0};
    int rounding = 0;
    double arrearsInterest = 0;
    int maxStatementDays = 0;
    double tax1 = 0;
    double tax2 = 0;
    QString user;
    QString aline1, aline2, aline3, aline4, aline5, aline6, aline7;
    QString tax1Name;
    QString tax2Name;
    int taxInclusive = 1;
    QString invFooter1, invFooter2;
    QString recFooter;
    QString statementFooter1, statementFooter2, statementFooter3;
    QString handOverFooter;
    QString waiter;
    bool logActions = false;
    int accountNumber = -1;
    QString host;
    int mode = 0;
    DocPrint* docPrint = nullptr;
    QLocale locale;
    QSerialPort* polePort = nullptr;
    QSerialPort* drawerPort = nullptr;
    QPalette redPalette, greenPalette, bluePalette, lightBluePalette, pinkPalette, yellowPalette, purplePalette,
        lightGreenPalette;

private:
    void buildPalettes();
    void rebuildPorts();
    void deletePorts();
    QSerialPort* openPort(const QString& portName, const QString& speedKey, const QString& dsrKey);
};

// The program's one business-services object; null until start-up creates it.
extern Utility* utils;
