#pragma once

#include <QString>
#include <QStringList>

// While an action of several passes runs ("F8 Print Bill"), the database failures of its passes are
// kept here in words (the driver's and the server's, never the statement) instead of each showing a
// box: the action ends at the pass that failed and says in one box what became of its work. Holds nest:
// the innermost one keeps what fails while it lives.
class HeldFailures
{
public:
    HeldFailures();
    ~HeldFailures();

    HeldFailures(const HeldFailures&) = delete;
    HeldFailures& operator=(const HeldFailures&) = delete;

    bool any() const { return !m_words.isEmpty(); }
    // Each failure once, in the order they came, one to a line.
    QString text() const;

    // The hold in force, or none.
    static HeldFailures* current();

    // A database failure in words: kept by the hold in force, else shown in the database-error box.
    static void show(const QString& words);
    // Kept by the hold in force (true), else nothing done (false): the caller shows its own box.
    static bool keep(const QString& words);

private:
    QStringList m_words;
    HeldFailures* m_outer = nullptr;
};
