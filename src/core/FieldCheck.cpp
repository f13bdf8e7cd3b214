#include "core/FieldCheck.h"

#include "core/Utility.h"

#include <QCoreApplication>

namespace FieldCheck {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FieldCheck", text);
}

} // namespace

QString tooLong(const QString& label, const QString& text, int width, bool storedUpper)
{
    const qsizetype length = (storedUpper ? text.toUpper() : text).size();
    if (length <= width)
        return QString();
    return tr("%1 may hold at most %2 characters, not %3.").arg(label).arg(width).arg(length);
}

QString number(const QString& label, const QString& text, double max, int decimals, double* value, bool emptyIsZero)
{
    const QString t = text.trimmed();
    *value = 0;
    if (t.isEmpty() && emptyIsZero)
        return QString();
    bool ok = false;
    const double v = utils->strNum(t, &ok);
    if (!ok)
        return tr("%1 must be a number, not \"%2\".").arg(label, t);
    const qsizetype point = t.indexOf(utils->locale.decimalPoint());
    if (point >= 0) {
        qsizetype digits = 0;
        for (qsizetype i = point + 1; i < t.size() && t.at(i).isDigit(); ++i)
            ++digits;
        if (digits > decimals)
            return tr("%1 may have at most %2 decimals: \"%3\".").arg(label).arg(decimals).arg(t);
    }
    if (qAbs(v) > max)
        return tr("%1 must not be larger than %2.").arg(label, utils->numStr(max, decimals));
    *value = v;
    return QString();
}

} // namespace FieldCheck
