#pragma once

#include <QStringView>

#include <optional>

// Reads the answer to the page-number prompt the same way in every locale: blanks around it are
// ignored; it must be a decimal number with an optional sign and an optional fraction after a
// '.', of which the whole part counts ("2.7" is page 2). Returns that page when it lies between
// 1 and `lastPage`; anything else (0, negative numbers, letters, exponents, hexadecimal, a ','
// as decimal separator, numbers of any length beyond the last page) gives no page.
std::optional<int> pageFromAnswer(QStringView answer, int lastPage);
