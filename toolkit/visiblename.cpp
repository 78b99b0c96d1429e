#include "toolkit/visiblename.h"

#include "cli/visibletext.h"

#include <QStringEncoder>

#include <string_view>

// The rule is the command-line programs' own, so a name reads the same in a window as in
// icocheck's output, whatever Unicode version Qt knows.
QString visibleName(QStringView name)
{
    // The encoder, unlike toUtf8(), turns a lone surrogate into U+FFFD rather than '?', which
    // could pass for a character of the name.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    const QByteArray utf8 = toUtf8(name);
    return QString::fromStdString(
        Cli::visibleText(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}
