#include "toolkit/visiblename.h"

#include <QChar>
#include <QList>

namespace {
// Format characters that do visible work: they join letters of Arabic and Indic scripts and
// the parts of emoji.
bool isJoiner(char32_t c)
{
    return c == 0x200C || c == 0x200D;
}

bool showsAsCode(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Other_Format: // bidirectional controls among them
        return !isJoiner(c);
    default:
        return false;
    }
}
} // namespace

QString visibleName(QStringView name)
{
    QString shown;
    shown.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (showsAsCode(c))
            shown.append(QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
        else
            shown.append(QStringView(QChar::fromUcs4(c)));
    }
    return shown;
}
