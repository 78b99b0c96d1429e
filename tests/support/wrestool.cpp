/*
 * Runs wrestool as a child process and turns its listing into Resource values, whose options then
 * pick one resource for extract(). Types and names keep the quotes they are listed with, because
 * identifier() needs them later. A failed run, a missing tool included, is logged and gives empty
 * output, which list() turns into an empty list.
 */
#include "tests/support/wrestool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Wrestool {
namespace {

constexpr int Timeout = 30000;

QByteArray run(const QStringList &arguments)
{
    QProcess process;
    process.start(path(), arguments);
    if (!process.waitForFinished(Timeout) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("wrestool %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// A name in quotes is a name, anything else a number: wrestool's `+` and `-` say which.
QString identifier(const QString &listed)
{
    // `'MAIN'` becomes `+MAIN` and `14` becomes `-14`. The length check keeps a single quote
    // character from counting as both the opening and the closing one.
    if (listed.size() >= 2 && listed.startsWith(QLatin1Char('\'')) &&
        listed.endsWith(QLatin1Char('\'')))
        return QLatin1Char('+') + listed.mid(1, listed.size() - 2);
    return QLatin1Char('-') + listed;
}

} // namespace

QString path()
{
    return QStandardPaths::findExecutable(QStringLiteral("wrestool"));
}

QString Resource::text() const
{
    // Trimming removes the blank that an empty language leaves at the end.
    return QStringList{type, name, language}.join(QLatin1Char(' ')).trimmed();
}

QStringList Resource::selection() const
{
    QStringList options{QStringLiteral("--type=") + identifier(type),
                        QStringLiteral("--name=") + identifier(name)};
    if (!language.isEmpty())
        options.append(QStringLiteral("--language=") + language);
    return options;
}

QList<Resource> list(const QString &program)
{
    // Fits `--type=14 --name=1 --language=1033 [`. Without the language part the third capture is
    // empty, and lines of another shape are skipped.
    static const QRegularExpression line(
        QStringLiteral("^--type=('[^']*'|\\S+) --name=('[^']*'|\\S+)(?: --language=(\\d+))? \\["));
    QList<Resource> resources;
    for (const QByteArray &text : run({QStringLiteral("--list"), program}).split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            resources.append({match.captured(1), match.captured(2), match.captured(3)});
    }
    return resources;
}

QByteArray extract(const QString &program, const Resource &resource, Form form)
{
    QStringList arguments{QStringLiteral("--extract")};
    if (form == Form::Raw)
        arguments.append(QStringLiteral("--raw"));
    return run(arguments + resource.selection() + QStringList{program});
}

} // namespace Wrestool
