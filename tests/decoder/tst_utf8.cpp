// Names read from programs become UTF-8: UTF-16 pairs join, a surrogate alone becomes U+FFFD,
// and Latin-1 bytes become their characters.

#include "decoder/utf8.h"

#include <QTest>

namespace {

// UTF-16 units as the little-endian bytes a PE resource name holds.
QByteArray utf16Le(const QList<char16_t> &units)
{
    // The low byte goes first, so 'M' becomes 4D 00 and 0x20ac becomes AC 20.
    QByteArray bytes;
    for (const char16_t unit : units) {
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// The view borrows the array's bytes, so the array must outlive it. The size is passed because the
// zero high bytes of ASCII units would end a C string.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

class TestUtf8 : public QObject
{
    Q_OBJECT

private slots:
    void fromUtf16Le_data();
    void fromUtf16Le();
    void fromLatin1();
};

void TestUtf8::fromUtf16Le_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ASCII") << utf16Le({'M', 'A', 'I', 'N'}) << QByteArray("MAIN");
    QTest::newRow("two and three bytes")
        << utf16Le({0xe9, 0x20ac}) << QByteArray("\xc3\xa9\xe2\x82\xac");
    // 0x3d from the high half, shifted by ten bits, plus 0x200 from the low half and 0x10000 make
    // U+1F600, four bytes in UTF-8.
    QTest::newRow("pair") << utf16Le({0xd83d, 0xde00}) << QByteArray("\xf0\x9f\x98\x80");
    // The A is written \x41 because a plain A after \xbd would be read as a further hex digit.
    QTest::newRow("high surrogate alone")
        << utf16Le({0xd83d, 'A'}) << QByteArray("\xef\xbf\xbd\x41");
    QTest::newRow("high surrogate last") << utf16Le({'A', 0xd83d}) << QByteArray("A\xef\xbf\xbd");
    // The stray low half must not swallow the pair that follows it.
    QTest::newRow("low surrogate first")
        << utf16Le({0xde00, 0xd83d, 0xde00}) << QByteArray("\xef\xbf\xbd\xf0\x9f\x98\x80");
    // Three bytes hold one whole unit, and the half unit at the end is dropped.
    QTest::newRow("odd byte") << utf16Le({'A'}) + 'B' << QByteArray("A");
}

void TestUtf8::fromUtf16Le()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(IconDecoder::Utf8::fromUtf16Le(view(bytes))), text);
}

void TestUtf8::fromLatin1()
{
    QCOMPARE(QByteArray::fromStdString(IconDecoder::Utf8::fromLatin1("Caf\xe9 \xff!")),
             QByteArray("Caf\xc3\xa9 \xc3\xbf!"));
}

QTEST_APPLESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
