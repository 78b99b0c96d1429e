/*
 * Checks the path helpers on byte strings alone; no file or folder has to exist. Two functions
 * join a folder and a name, parentOf and lastName take a path apart, and isAtOrUnder compares
 * whole path components. The rows centre on the root and on folders ending with a separator, where
 * plain joining or prefix tests go wrong.
 */
#include "core/paths.h"

#include <QTest>

// How paths are put together and taken apart.
class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void joinAndChild_data();
    void joinAndChild();
    void parentAndLastName_data();
    void parentAndLastName();
    void atOrUnder_data();
    void atOrUnder();
};

void TestPaths::joinAndChild_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("joined");
    QTest::addColumn<QByteArray>("child");
    QTest::newRow("folder") << QByteArray("/icons") << QByteArray("/icons/a.ico")
                            << QByteArray("/icons/a.ico");
    // joinPath puts in a separator whatever the folder ends with, hence the doubled one; childPath
    // leaves it out when the folder already ends with one.
    QTest::newRow("root") << QByteArray("/") << QByteArray("//a.ico") << QByteArray("/a.ico");
    QTest::newRow("ending with the separator")
        << QByteArray("/icons/") << QByteArray("/icons//a.ico") << QByteArray("/icons/a.ico");
}

void TestPaths::joinAndChild()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, joined);
    QFETCH(QByteArray, child);
    QCOMPARE(joinPath(folder, "a.ico"), joined);
    QCOMPARE(childPath(folder, "a.ico"), child);
}

void TestPaths::parentAndLastName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("deep") << QByteArray("/home/ann/icons") << QByteArray("/home/ann")
                          << QByteArray("icons");
    // The parent keeps the separator here: cutting "/home" at its last separator would leave an
    // empty path instead of the root.
    QTest::newRow("in the root") << QByteArray("/home") << QByteArray("/") << QByteArray("home");
    // The root is its own parent and has an empty name, so code that walks upwards has to stop
    // when the path no longer changes.
    QTest::newRow("the root") << QByteArray("/") << QByteArray("/") << QByteArray();
    // Bytes that are not UTF-8 come through both functions unchanged.
    QTest::newRow("not UTF-8") << QByteArray("/caf\xe9/x\xff") << QByteArray("/caf\xe9")
                               << QByteArray("x\xff");
}

void TestPaths::parentAndLastName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, parent);
    QFETCH(QByteArray, name);
    QCOMPARE(parentOf(path), parent);
    QCOMPARE(lastName(path), name);
}

void TestPaths::atOrUnder_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("atOrUnder");
    QTest::newRow("the folder itself")
        << QByteArray("/media/ann") << QByteArray("/media/ann") << true;
    QTest::newRow("under it") << QByteArray("/media/ann/stick") << QByteArray("/media/ann") << true;
    // The root already ends with a separator, so a test for the folder plus another separator
    // would look for "//" and miss "/media".
    QTest::newRow("under the root") << QByteArray("/media") << QByteArray("/") << true;
    QTest::newRow("the root itself") << QByteArray("/") << QByteArray("/") << true;
    QTest::newRow("folder ending with the separator")
        << QByteArray("/media/ann/x") << QByteArray("/media/ann/") << true;
    // The shared start must be followed by a separator: after "/media/ann" comes an 'e', so this
    // is another folder.
    QTest::newRow("a sibling with the same start")
        << QByteArray("/media/annex") << QByteArray("/media/ann") << false;
    // The relation goes one way: a parent is not under its child.
    QTest::newRow("its parent") << QByteArray("/media") << QByteArray("/media/ann") << false;
    QTest::newRow("elsewhere") << QByteArray("/home") << QByteArray("/media") << false;
}

void TestPaths::atOrUnder()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(bool, atOrUnder);
    QCOMPARE(isAtOrUnder(path, folder), atOrUnder);
}

QTEST_MAIN(TestPaths)
#include "tst_paths.moc"
