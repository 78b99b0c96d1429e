#include "frmicon/pagenumber.h"

#include <QString>

#include <algorithm>

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}
} // namespace

std::optional<int> pageFromAnswer(QStringView answer, int lastPage)
{
    QStringView number = answer.trimmed();
    bool negative = false;
    if (number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-'))) {
        negative = number.front() == QLatin1Char('-');
        number = number.sliced(1);
    }
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    QStringView whole = point < 0 ? number : number.first(point);
    const QStringView fraction = point < 0 ? QStringView() : number.sliced(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    // Negative answers are refused like 0, so the sign needs no arithmetic.
    if (negative)
        return std::nullopt;

    // An answer with more digits than the last page is beyond it, however long it is; the rest
    // have at most as many digits as an int and fit a 64-bit number.
    while (whole.startsWith(QLatin1Char('0')))
        whole = whole.sliced(1);
    if (whole.isEmpty() || whole.size() > QString::number(lastPage).size())
        return std::nullopt;
    const qint64 page = whole.toLongLong();
    if (page > lastPage)
        return std::nullopt;
    return int(page);
}
