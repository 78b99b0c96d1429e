/*
 * Checks Cli::visibleText, which makes text fit to print on one line, against exact expected
 * bytes. The rows cover text that passes unchanged, characters replaced by <U+XXXX>, and malformed
 * UTF-8, where each byte is replaced by <0xXX> on its own.
 */
#include "cli/visibletext.h"

#include <QTest>

#include <string>

class TestVisibleText : public QObject
{
    Q_OBJECT

private slots:
    void visibleText_data();
    void visibleText();
};

void TestVisibleText::visibleText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("#101") << QByteArray("#101");
    QTest::newRow("letters beyond ASCII")
        << QByteArray("caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80")
        << QByteArray("caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80");
    QTest::newRow("line feed") << QByteArray("a\nb.ico: ok") << QByteArray("a<U+000A>b.ico: ok");
    // C2 85 is valid UTF-8 for U+0085, so it shows as one character, not as two bytes.
    QTest::newRow("tab, delete and C1")
        << QByteArray("\t\x7f\xc2\x85") << QByteArray("<U+0009><U+007F><U+0085>");
    // The length is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a<U+0000>b");
    QTest::newRow("right-to-left override")
        << QByteArray("evil\xe2\x80\xaegnp") << QByteArray("evil<U+202E>gnp");
    QTest::newRow("line separator and byte order mark")
        << QByteArray("\xe2\x80\xa8\xef\xbb\xbf") << QByteArray("<U+2028><U+FEFF>");
    QTest::newRow("tag character beyond the BMP")
        << QByteArray("\xf3\xa0\x80\x81") << QByteArray("<U+E0001>");
    // U+200C and U+200D are invisible too, yet they are expected to stay.
    QTest::newRow("joiners stay") << QByteArray("\xe2\x80\x8c\xe2\x80\x8d")
                                  << QByteArray("\xe2\x80\x8c\xe2\x80\x8d");
    QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << QByteArray("a<0x80>z");
    QTest::newRow("sequence cut short") << QByteArray("a\xe2\x80") << QByteArray("a<0xE2><0x80>");
    // C0 AF would decode to 2F, a slash, but in more bytes than it needs, so it counts as
    // malformed.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("<0xC0><0xAF>");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("<0xED><0xA0><0x80>");
    // The bits add up to 0x110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QByteArray("<0xF4><0x90><0x80><0x80>");
    QTest::newRow("five-byte lead")
        << QByteArray("\xf8\x88\x80\x80\x80") << QByteArray("<0xF8><0x88><0x80><0x80><0x80>");
}

void TestVisibleText::visibleText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    const std::string visible = Cli::visibleText(std::string_view(text.constData(), text.size()));
    QCOMPARE(QByteArray::fromStdString(visible), shown);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_visibletext.moc"
