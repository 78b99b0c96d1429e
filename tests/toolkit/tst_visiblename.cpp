/*
 * Checks visibleName by table: each row gives a name and the text to show for it, and one
 * comparison runs for each row. Letters of either direction and joined emoji come back unchanged,
 * while controls, direction marks and invisible breaks or spaces become <U+XXXX>, the code point
 * in capital hex.
 */
#include "toolkit/visiblename.h"

#include <QTest>

// Names are shown with every character in its place: nothing hidden, nothing reordered.
class TestVisibleName : public QObject
{
    Q_OBJECT

private slots:
    void showsEveryCharacter_data();
    void showsEveryCharacter();
};

void TestVisibleName::showsEveryCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("icon10.ico") << QStringLiteral("icon10.ico");
    QTest::newRow("accents") << QStringLiteral("café.ico") << QStringLiteral("café.ico");
    QTest::newRow("right to left letters")
        << QStringLiteral("שלום.ico") << QStringLiteral("שלום.ico");
    // The joiner U+200D is invisible as well, yet it stays here, since it makes the two emoji one
    // picture. Replacing every format character would break this row.
    QTest::newRow("emoji joined") << QStringLiteral("👩\u200D💻.ico")
                                  << QStringLiteral("👩\u200D💻.ico");
    QTest::newRow("right-to-left override")
        << QStringLiteral("evil\u202Egnp.ico") << QStringLiteral("evil<U+202E>gnp.ico");
    QTest::newRow("isolate") << QStringLiteral("a\u2067b.ico") << QStringLiteral("a<U+2067>b.ico");
    QTest::newRow("marks") << QStringLiteral("\u200Fa\u200E.ico")
                           << QStringLiteral("<U+200F>a<U+200E>.ico");
    QTest::newRow("line feed") << QStringLiteral("new\nline.ico")
                               << QStringLiteral("new<U+000A>line.ico");
    QTest::newRow("carriage return")
        << QStringLiteral("a\rb.ico") << QStringLiteral("a<U+000D>b.ico");
    QTest::newRow("tab") << QStringLiteral("a\tb.ico") << QStringLiteral("a<U+0009>b.ico");
    // Just the escape character is replaced; the "[31m" after it is printable text and stays.
    QTest::newRow("escape") << QStringLiteral("\x1b[31m.ico") << QStringLiteral("<U+001B>[31m.ico");
    QTest::newRow("delete") << QStringLiteral("a\x7f.ico") << QStringLiteral("a<U+007F>.ico");
    QTest::newRow("next line") << QStringLiteral("a\u0085b.ico")
                               << QStringLiteral("a<U+0085>b.ico");
    QTest::newRow("line separator")
        << QStringLiteral("a\u2028b.ico") << QStringLiteral("a<U+2028>b.ico");
    QTest::newRow("zero width space")
        << QStringLiteral("a\u200Bb.ico") << QStringLiteral("a<U+200B>b.ico");
    QTest::newRow("byte order mark")
        << QStringLiteral("\uFEFFa.ico") << QStringLiteral("<U+FEFF>a.ico");
    // Unicode 15's, which the Qt of older releases does not know.
    QTest::newRow("hieroglyph format control")
        << QStringLiteral("a\U00013439b.ico") << QStringLiteral("a<U+13439>b.ico");
    // U+FFFD is what decoding leaves for bytes that are not UTF-8. It is visible already, so it is
    // not spelled out.
    QTest::newRow("not UTF-8") << QStringLiteral("a\uFFFD.ico") << QStringLiteral("a\uFFFD.ico");
    // Half a surrogate pair is no character, so it becomes U+FFFD and not <U+D800>. The "?" behind
    // it must survive, not be swallowed as the missing half.
    QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("?.ico")
                                    << QStringLiteral("a\uFFFD?.ico");
}

void TestVisibleName::showsEveryCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(visibleName(name), shown);
}

QTEST_APPLESS_MAIN(TestVisibleName)
#include "tst_visiblename.moc"
