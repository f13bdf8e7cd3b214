#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The few places where the program touches time, waiting, ending itself and serial devices. Each
// can be replaced, so tests fix the date, skip the waits, observe an exit and point the ports at
// pseudo-terminals.
namespace Platform {

// The current local date and time.
QDateTime now();
QDate today();
// Replaces the clock; an empty function brings back the system clock. Returns the one it replaced.
std::function<QDateTime()> setClock(std::function<QDateTime()> clock);

// Waits the given number of seconds (the station lock's one-second waits).
void sleepSeconds(int seconds);
std::function<void(int)> setSleeper(std::function<void(int)> sleeper);

// Ends the program with `code`. With an exit handler installed (tests) the handler is called and
// the function returns, so callers return right after calling it.
void exit(int code);
std::function<void(int)> setExitHandler(std::function<void(int)> handler);

// This machine's host name when the resolver knows it, else "unknown".
QString hostName();
std::function<QString()> setHostNameLookup(std::function<QString()> lookup);
// What this machine leaves in the database to find again itself (a receipt whose hotel charge is
// undecided), where `host` is the host name it goes by: that name, or, for "unknown" (every machine whose
// name does not resolve), "unknown" followed by a blank and the machine's own identity.
QString machineMark(const QString& host);

// The device for a serial port name from the settings: "COM1" -> /dev/ttyS0, "COM2" -> /dev/ttyS1,
// a path starting with "/" as it is; empty for "None" and for names that are no serial port.
QString serialDevice(const QString& portName);
// Points a port name at another device (tests use pseudo-terminals); an empty device removes it.
void setSerialDevice(const QString& portName, const QString& device);

} // namespace Platform
