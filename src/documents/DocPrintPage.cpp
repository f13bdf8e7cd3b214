// Template lookup (shared by the page and the slip renderer) and the page renderer, which merges the
// Head, Item and Tail HTML templates with the document's elements.
#include "documents/DocPrint.h"

#include "core/DocPath.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/Allowance.h"

#include <QApplication>
#include <QDomNamedNodeMap>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

const QRegularExpression& placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("<!--\\$([^-]+)-->"));
    return pattern;
}

QString placeholderText(const QString& name)
{
    return QStringLiteral("<!--$") + name + QStringLiteral("-->");
}

// Bounds the loops below against text that keeps forming new placeholders out of its neighbours.
constexpr int kMaxExpansions = 1000;

// The characters one template line and the element's values bring to a merge.
qsizetype givenSize(const QString& line, const QDomElement& element)
{
    qsizetype given = line.size();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        given += attributes.item(i).nodeValue().size();
    return given;
}

// Replaces every `placeholder` in `text` by `value`, or by as much of its beginning as the allowance
// still holds for all of them.
void insertValue(QString& text, const QString& placeholder, QString value, Allowance& allowance)
{
    const qsizetype count = text.count(placeholder);
    if (count > 0 && !allowance.take(count * value.size()))
        value.truncate(allowance.takeUpTo(count * value.size()) / count);
    text.replace(placeholder, value);
}

// The value of attribute `name` with the placeholders in it expanded in turn. A placeholder of a name
// that is being expanded already (a value naming itself, directly or through others) becomes empty,
// so every value is expanded at most once per placeholder and the expansion ends; once the
// allowance is spent, further values are empty.
QString expandValue(const QDomElement& element, const QString& name, QSet<QString> active, Allowance& allowance)
{
    QString value = element.attribute(name);
    // Each value read counts, so that values naming many others cannot make endless work of empty text.
    if (allowance.spent() || !allowance.take(value.size() + 1))
        return QString();
    active.insert(name);
    for (int n = 0; n < kMaxExpansions; ++n) {
        const QRegularExpressionMatch m = placeholderPattern().match(value);
        if (!m.hasMatch())
            break;
        const QString inner = m.captured(1);
        insertValue(value, placeholderText(inner),
                    active.contains(inner) ? QString() : expandValue(element, inner, active, allowance), allowance);
    }
    return value;
}

// One template line merged with one element: every placeholder replaced by its attribute's value
// (empty for an attribute the element lacks), then every stored line break made an HTML break.
QString mergeLine(QString line, const QDomElement& element)
{
    Allowance allowance(givenSize(line, element));
    for (int n = 0; n < kMaxExpansions; ++n) {
        const QRegularExpressionMatch m = placeholderPattern().match(line);
        if (!m.hasMatch())
            break;
        const QString name = m.captured(1);
        insertValue(line, placeholderText(name), expandValue(element, name, {}, allowance), allowance);
    }
    line.replace(QStringLiteral("\\n"), QStringLiteral(" <BR> "));
    line.replace(QStringLiteral("\\N"), QStringLiteral(" <BR> "));
    return line;
}

// Appends the merge of the template `fileName` with `element`; false when the file cannot be opened.
bool mergeTemplate(const QString& fileName, const QDomElement& element, QString& html)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        html += mergeLine(line, element);
        html += QLatin1Char('\n');
    }
    return true;
}

} // namespace

QString DocPrint::templateBase(const QString& name, const QString& headEnding) const
{
    const QString folder = Settings::text(QStringLiteral("/Global/InstallDir"), QStringLiteral("/opt/ondrema")) +
                           QStringLiteral("/share/") + appName + QLatin1Char('/') +
                           Settings::text(QStringLiteral("/Global/i18n"), QStringLiteral("English")) + QLatin1Char('/');
    QString reached = name;
    if (utils && utils->getTax2() != 0)
        reached.prepend(QStringLiteral("TAX2/"));
    else if (utils && utils->getTax1() != 0)
        reached.prepend(QStringLiteral("TAX1/"));

    // Only the Head file decides; Item and Tail are read from the level reached.
    const auto missing = [&] { return !QFile::exists(folder + reached + headEnding); };
    for (const QString& prefix : {QStringLiteral("alt/"), QStringLiteral("TAX2/"), QStringLiteral("TAX1/")}) {
        if (missing() && reached.contains(prefix))
            reached.remove(prefix);
    }
    return folder + reached;
}

void DocPrint::processDocument(QString name, QDomElement root)
{
    const QString base = templateBase(name, QStringLiteral("Head.html"));
    QString html;

    if (!mergeTemplate(base + QStringLiteral("Head.html"),
                       root.elementsByTagName(QStringLiteral("head")).item(0).toElement(), html)) {
        Prompt::critical(isVisible() ? this : QApplication::activeWindow(), tr("%1 Error").arg(appName),
                         tr("Instalation Error: %1Head.html").arg(base));
    }
    const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.count(); ++i)
        mergeTemplate(base + QStringLiteral("Item.html"), items.item(i).toElement(), html);
    mergeTemplate(base + QStringLiteral("Tail.html"),
                  root.elementsByTagName(QStringLiteral("tail")).item(0).toElement(), html);

    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON")) {
        if (!writeDebugDump(QStringLiteral("ondrema.html"), html.toUtf8()))
            qDebug() << "Debug document printing failed...";
    }

    setPreviewText(html);
}
