/*
 * Writes a Qt Linguist .ts XML source for one language into a temporary folder, then runs the
 * lrelease program named by KELVARIN_LRELEASE to compile it into the .qm file at qmPath. On a
 * failure, the file's error or lrelease's standard error goes to `error`.
 */
#include "TestTranslation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace TestTranslation {

bool make(const QString& qmPath, const QString& language, const QList<Message>& messages,
          const QStringList& dependencies, QString* error)
{
    // The folder and its .ts file are removed when make returns; only the .qm written to qmPath
    // remains.
    QTemporaryDir work;
    const QString ts = work.filePath(language + QStringLiteral(".ts"));
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    // HTML escaping keeps &, <, > and quotes in texts and attribute values from breaking the XML.
    const auto escape = [](const QString& text) { return text.toHtmlEscaped(); };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                 "<TS version=\"2.1\" language=\"%1\">\n")
                      .arg(escape(language));
    if (!dependencies.isEmpty()) {
        xml += QStringLiteral("<dependencies>\n");
        for (const QString& catalog : dependencies)
            xml += QStringLiteral("<dependency catalog=\"%1\"/>\n").arg(escape(catalog));
        xml += QStringLiteral("</dependencies>\n");
    }
    // Each message gets its own <context> element, even when several messages share a context
    // name.
    for (const Message& m : messages) {
        xml += QStringLiteral("<context><name>%1</name><message><source>%2</source>"
                              "<translation>%3</translation></message></context>\n")
                   .arg(escape(QString::fromUtf8(m.context)), escape(QString::fromUtf8(m.source)),
                        escape(QString::fromUtf8(m.translation)));
    }
    xml += QStringLiteral("</TS>\n");
    file.write(xml.toUtf8());
    file.close();

    // The .qm file's folder is created first, so a path inside a folder that does not exist yet
    // can be written.
    QDir().mkpath(QFileInfo(qmPath).absolutePath());
    QProcess lrelease;
    lrelease.start(QStringLiteral(KELVARIN_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qmPath});
    // A start failure, a run longer than 30 seconds and a nonzero exit all land here, reported
    // with whatever lrelease wrote to standard error.
    if (!lrelease.waitForFinished(30000) || lrelease.exitCode() != 0) {
        *error = QStringLiteral("lrelease: ") + QString::fromLocal8Bit(lrelease.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace TestTranslation
