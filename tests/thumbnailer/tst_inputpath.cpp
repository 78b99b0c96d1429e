/*
 * Checks how a command-line argument becomes the path of a local file. Qt Test calls inputPath()
 * once for each row of inputPath_data(), which pairs an argument with the path expected from it.
 * Both are byte arrays, so names that are not valid UTF-8 are compared byte for byte.
 */
#include "tools/thumbnailer/inputpath.h"

#include <QTest>

class TestInputPath : public QObject
{
    Q_OBJECT

private slots:
    void inputPath_data();
    void inputPath();
};

void TestInputPath::inputPath_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("path"); // empty: refused

    QTest::newRow("absolute path") << QByteArray("/icons/a b.ico") << QByteArray("/icons/a b.ico");
    QTest::newRow("relative path") << QByteArray("a.ico") << QByteArray("a.ico");
    QTest::newRow("path with a colon") << QByteArray("c:a.ico") << QByteArray("c:a.ico");
    // Only a file URI has its escapes decoded; in a plain path the three characters %20 are part
    // of the name.
    QTest::newRow("percent sign in a path kept")
        << QByteArray("/icons/100%20.ico") << QByteArray("/icons/100%20.ico");
    QTest::newRow("file URI") << QByteArray("file:///icons/a.ico") << QByteArray("/icons/a.ico");
    QTest::newRow("escapes decoded")
        << QByteArray("file:///icons/a%20b%25%23.ico") << QByteArray("/icons/a b%#.ico");
    QTest::newRow("UTF-8 escapes") << QByteArray("file:///icons/%C3%A9t%C3%A9.ico")
                                   << QByteArray("/icons/\xc3\xa9t\xc3\xa9.ico");
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("file:///icons/%FF.ico") << QByteArray("/icons/\xff.ico");
    QTest::newRow("file URI without a host")
        << QByteArray("file:/icons/a%20b.ico") << QByteArray("/icons/a b.ico");
    QTest::newRow("without a host, in capitals")
        << QByteArray("FILE:/a.ico") << QByteArray("/a.ico");
    // Without a slash after the scheme it is no file URI, so the whole argument, file: included,
    // is the name.
    QTest::newRow("file: before a relative path")
        << QByteArray("file:a.ico") << QByteArray("file:a.ico");
    QTest::newRow("localhost") << QByteArray("file://localhost/a.ico") << QByteArray("/a.ico");
    QTest::newRow("scheme in capitals") << QByteArray("FILE:///a.ico") << QByteArray("/a.ico");
    QTest::newRow("another host") << QByteArray("file://server/a.ico") << QByteArray();
    QTest::newRow("no path") << QByteArray("file://") << QByteArray();
    QTest::newRow("another scheme") << QByteArray("smb://server/a.ico") << QByteArray();
}

void TestInputPath::inputPath()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, path);
    // QVERIFY leaves the function when it fails, so the result is dereferenced only after it is
    // known to hold a path.
    const Checked<QByteArray> result = Thumbnail::inputPath(argument);
    if (path.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(result.failure().errorCode, ErrorCode::BadFileName);
    } else {
        QVERIFY(result);
        QCOMPARE(*result, path);
    }
}

QTEST_APPLESS_MAIN(TestInputPath)
#include "tst_inputpath.moc"
