/*
 * Checks the page arithmetic with a page size of 56 icons, from tables of numbers alone. Pages
 * count from 1, while the index of a page's first file counts from 0. The tables centre on the
 * edges: no icons, exactly full pages, and page numbers outside the range.
 */
#include "core/pages.h"

#include <QTest>

#include <climits>

// The page arithmetic of the icon grid: how many pages a folder needs, which files a page
// shows, and where the page commands go.
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void pageCount_data();
    void pageCount();
    void filesOfAPage_data();
    void filesOfAPage();
    void pagesAfterAndBefore_data();
    void pagesAfterAndBefore();
};

void TestPages::pageCount_data()
{
    QTest::addColumn<int>("icons");
    QTest::addColumn<int>("pages");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a full page") << 56 << 1;
    QTest::newRow("one more") << 57 << 2;
    // 150 icons fill two pages and leave 38 for a third, so the division rounds up.
    QTest::newRow("three pages") << 150 << 3;
    QTest::newRow("exactly two") << 112 << 2;
}

void TestPages::pageCount()
{
    QFETCH(int, icons);
    QFETCH(int, pages);
    QCOMPARE(pageCountFor(icons), pages);
}

void TestPages::filesOfAPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("icons");
    // The index is 64 bits wide, and the rows spell out qint64 because QTest requires the type of
    // each value to match its column.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<int>("count");
    QTest::newRow("first page, full") << 1 << 150 << qint64(0) << 56;
    QTest::newRow("middle page") << 2 << 150 << qint64(56) << 56;
    // Page 3 starts at 2 * 56 = 112, which leaves 150 - 112 = 38 files.
    QTest::newRow("last page, part") << 3 << 150 << qint64(112) << 38;
    QTest::newRow("fewer than a page") << 1 << 3 << qint64(0) << 3;
    // The start is still computed, 3 * 56 = 168, but past the 150 files the count is 0 and not
    // negative.
    QTest::newRow("beyond the last") << 4 << 150 << qint64(168) << 0;
    QTest::newRow("no files") << 1 << 0 << qint64(0) << 0;
    // Pages below 1 are taken as page 1.
    QTest::newRow("page 0") << 0 << 150 << qint64(0) << 56;
    QTest::newRow("a negative page") << -3 << 150 << qint64(0) << 56;
    // The largest page an int holds starts beyond any int: the index does not wrap.
    QTest::newRow("the largest page") << INT_MAX << INT_MAX << qint64(56) * (INT_MAX - 1) << 0;
}

void TestPages::filesOfAPage()
{
    QFETCH(int, page);
    QFETCH(int, icons);
    QFETCH(qint64, first);
    QFETCH(int, count);
    const PageFiles files = filesOfPage(page, icons);
    QCOMPARE(files.first, first);
    QCOMPARE(files.count, count);
}

void TestPages::pagesAfterAndBefore_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("before");
    QTest::newRow("first of three") << 1 << 3 << 2 << 1;
    QTest::newRow("middle of three") << 2 << 3 << 3 << 1;
    QTest::newRow("last of three") << 3 << 3 << 3 << 2;
    // The page after is capped at the page count, here 0, while the page before does not fall
    // below 1, so the two differ when there are no pages.
    QTest::newRow("no pages") << 1 << 0 << 0 << 1;
    QTest::newRow("page 0 with no pages") << 0 << 0 << 0 << 1;
}

void TestPages::pagesAfterAndBefore()
{
    QFETCH(int, page);
    QFETCH(int, pageCount);
    QFETCH(int, after);
    QFETCH(int, before);
    QCOMPARE(pageAfter(page, pageCount), after);
    QCOMPARE(pageBefore(page), before);
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
