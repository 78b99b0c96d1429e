/*
 * Checks how pageFromAnswer turns typed text into a page from 1 to the last page, or into no value
 * when the text is refused. The first table covers number format, range and overflow; the second
 * repeats a few answers under other default locales, which must not change the reading. The
 * default locale is shared by the whole process, so cleanup puts it back after each row.
 */
#include "frmicon/pagenumber.h"

#include <QLocale>
#include <QTest>

// Reading the answer to the page-number prompt.
class TestPageNumber : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void sameInEveryLocale_data();
    void sameInEveryLocale();
    void cleanup();

private:
    // Copied from the default locale when the test object is built, before any row can change it.
    const QLocale m_startLocale;
};

namespace {
// Stands for "no value" in the tables. Pages start at 1, so -1 can't be mistaken for an accepted
// page.
constexpr int Refused = -1;
}

void TestPageNumber::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<int>("page");

    QTest::newRow("first page") << QStringLiteral("1") << 3 << 1;
    QTest::newRow("last page") << QStringLiteral("3") << 3 << 3;
    QTest::newRow("above the last page") << QStringLiteral("4") << 3 << Refused;
    QTest::newRow("zero") << QStringLiteral("0") << 3 << Refused;
    QTest::newRow("fraction rounds down") << QStringLiteral("2.7") << 3 << 2;
    QTest::newRow("fraction below 1") << QStringLiteral("0.5") << 3 << Refused;
    // The fraction is dropped before the upper limit is checked: 3.99 becomes 3 and fits, though
    // it is greater than 3.
    QTest::newRow("fraction of the last page") << QStringLiteral("3.99") << 3 << 3;
    // The format is accepted with or without digits on one side of the point, but .5 is cut to 0
    // and so falls below page 1, whereas "2." gives 2.
    QTest::newRow("fraction without whole part") << QStringLiteral(".5") << 3 << Refused;
    QTest::newRow("point without fraction") << QStringLiteral("2.") << 3 << 2;
    QTest::newRow("point alone") << QStringLiteral(".") << 3 << Refused;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << 3 << Refused;
    QTest::newRow("blanks around") << QStringLiteral("  2 ") << 3 << 2;
    QTest::newRow("tab and newline around") << QStringLiteral("\t2\n") << 3 << 2;
    // The last page is 20 so that the range can't hide a mistake: if the blank were skipped, 12
    // would be accepted. The exponent, hexadecimal and thousands rows choose their limits
    // likewise, for 1000, 16 and 1000.
    QTest::newRow("blank inside") << QStringLiteral("1 2") << 20 << Refused;
    QTest::newRow("blanks only") << QStringLiteral("   ") << 3 << Refused;
    QTest::newRow("plus sign") << QStringLiteral("+2") << 3 << 2;
    QTest::newRow("negative") << QStringLiteral("-2") << 3 << Refused;
    QTest::newRow("minus zero") << QStringLiteral("-0") << 3 << Refused;
    QTest::newRow("sign alone") << QStringLiteral("-") << 3 << Refused;
    QTest::newRow("two signs") << QStringLiteral("+-2") << 3 << Refused;
    QTest::newRow("letters") << QStringLiteral("two") << 3 << Refused;
    QTest::newRow("digit then letter") << QStringLiteral("2a") << 3 << Refused;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 2000 << Refused;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 20 << Refused;
    QTest::newRow("comma as decimal separator") << QStringLiteral("2,5") << 3 << Refused;
    QTest::newRow("thousands separator") << QStringLiteral("1,000") << 2000 << Refused;
    QTest::newRow("leading zeros") << QStringLiteral("0002") << 3 << 2;
    // Unicode counts these characters as digits with the value 2, so a general digit test would
    // let them through; only 0 to 9 are accepted.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0662") << 3 << Refused;
    QTest::newRow("full-width digits") << QStringLiteral("\uff12") << 3 << Refused;
    QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << 3 << Refused;
    // With the largest int as limit, a value that wrapped around or was capped at the maximum
    // would look valid.
    QTest::newRow("400 digits, last page the largest")
        << QString(400, QLatin1Char('9')) << std::numeric_limits<int>::max() << Refused;
    // Length alone must not cause a refusal, since leading zeros add nothing to the value.
    QTest::newRow("400 leading zeros")
        << QString(400, QLatin1Char('0')) + QLatin1Char('2') << 3 << 2;
    // Read as a double, this number would round up to 3; the expected 2 requires cutting the
    // fraction off exactly.
    QTest::newRow("400 fraction digits")
        << QStringLiteral("2.") + QString(400, QLatin1Char('9')) << 3 << 2;
    // One above the limit, and the first value an int can't hold; the next row shows that the
    // limit itself is still accepted.
    QTest::newRow("just above the largest int")
        << QStringLiteral("2147483648") << std::numeric_limits<int>::max() << Refused;
    QTest::newRow("the largest int")
        << QStringLiteral("2147483647") << std::numeric_limits<int>::max()
        << std::numeric_limits<int>::max();
    QTest::newRow("one more digit than the last page") << QStringLiteral("10") << 9 << Refused;
    // With no pages even 1 is above the limit, so nothing can be accepted.
    QTest::newRow("no pages, 1") << QStringLiteral("1") << 0 << Refused;
    QTest::newRow("no pages, 0") << QStringLiteral("0") << 0 << Refused;
}

void TestPageNumber::answers()
{
    QFETCH(QString, answer);
    QFETCH(int, lastPage);
    QFETCH(int, page);
    QCOMPARE(pageFromAnswer(answer, lastPage).value_or(Refused), page);
}

void TestPageNumber::sameInEveryLocale_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("German: decimal comma") << QLocale::German;
    QTest::newRow("Arabic: Arabic-Indic digits") << QLocale::Arabic;
    QTest::newRow("Hindi: Latin digits") << QLocale::Hindi;
}

void TestPageNumber::sameInEveryLocale()
{
    QFETCH(QLocale::Language, language);
    // From here on QLocale() means the language of the row, for the code under test as well.
    QLocale::setDefault(QLocale(language));
    QCOMPARE(pageFromAnswer(u"2.7", 3).value_or(Refused), 2);
    // Refused in German too, where the comma is the decimal sign.
    QCOMPARE(pageFromAnswer(u"2,7", 3).value_or(Refused), Refused);
    // Writes 2 with the digits of the locale. The expected result follows from its zero digit:
    // where that is the ASCII 0 the text is "2" and accepted, otherwise it uses other digits and
    // is refused.
    QCOMPARE(pageFromAnswer(QLocale().toString(2), 3).value_or(Refused),
             QLocale().zeroDigit() == QLatin1Char('0') ? 2 : Refused);
}

// Qt Test calls this after every row, even a failed one, so a changed locale can't leak into later
// tests.
void TestPageNumber::cleanup()
{
    QLocale::setDefault(m_startLocale);
}

// Only text is parsed here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestPageNumber)
#include "tst_pagenumber.moc"
