#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>

// The settings store (maker "Ondrema", product "Kelvarin", user scope) and the catalogue of its keys.
// Every key the system reads or writes is listed once in the catalogue with its value form, the
// default of its readers and the default the preferences dialog shows for it. The dialog shows the
// value in effect, so its default is the readers' one, put in the dialog's own words where it has
// them ("None" for the empty port). Readers go through the functions below, which take the reader's
// default from the catalogue unless a caller passes its own.

// The program's one settings store; null until start-up (or a test) creates it.
extern QSettings* settings;

namespace Settings {

enum class Form {
    Switch,   // a boolean entry
    Number,   // an integer entry
    Amount,   // a floating-point entry
    Text,     // free text
    Word,     // one text of a fixed vocabulary
    Colour,   // "#rrggbb"
    CodeList, // decimal byte values separated by commas, "27,69"
};

struct Entry {
    QString key;           // absolute, case-sensitive; per-user and numbered keys end in their prefix
                           // ("/Personal/GUIStyle/", "/Global/Email")
    Form form;
    QVariant dialogDefault; // what the dialog shows for an absent key; invalid: the dialog does not read it
    QVariant readerDefault; // the default of the other readers
    bool perUser = false;   // the key is the prefix to which a user's name is appended
    bool numbered = false;  // the key is the prefix to which a number is appended
};

// The whole catalogue, in the order of its groups.
const QList<Entry>& catalogue();

// The entry for a key: exact keys first, then the prefix of a per-user or numbered key. Null for a
// key the catalogue does not know.
const Entry* find(const QString& key);

// Creates the store for maker "Ondrema", product "Kelvarin", user scope.
QSettings* open();
// Writes the store out and makes its file readable by its owner only: it holds the database password.
void secure(QSettings* store);

// Reads with the catalogue's reader default (or the given default). An unknown key without a given
// default reads as empty, 0 or false.
QString text(const QString& key);
QString text(const QString& key, const QString& defaultValue);
int number(const QString& key);
int number(const QString& key, int defaultValue);
bool flag(const QString& key);
bool flag(const QString& key, bool defaultValue);
double amount(const QString& key);
double amount(const QString& key, double defaultValue);
// The default the preferences dialog shows for a key (the reader default where the dialog names none).
QVariant dialogDefault(const QString& key);

void write(const QString& key, const QVariant& value);
// Whether the key has been written at all (an absent key reads as its default).
bool has(const QString& key);

} // namespace Settings
