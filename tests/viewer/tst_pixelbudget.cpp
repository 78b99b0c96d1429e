/*
 * Runs a PixelBudget of 100 bytes through scripted holds, touches and releases, comparing after
 * each step the keys it reports as dropped and the bytes it still holds. Each data row is one
 * script and gets a fresh budget, so state carries from step to step but not from row to row. Keys
 * and sizes are plain numbers; no image is decoded.
 */
#include "viewer/pixelbudget.h"

#include <QTest>

// The order files give their pixels up in, as a table: each step holds, touches or releases a
// file, and says which files then give theirs up.
class TestPixelBudget : public QObject
{
    Q_OBJECT

private slots:
    void filesUsedLongestAgoGiveWay_data();
    void filesUsedLongestAgoGiveWay();
};

namespace {
enum class Use
{
    Hold,
    Touch,
    Release,
};

struct Step
{
    Use use;
    quint64 key;
    qint64 bytes;           // for Hold
    // Oldest first. Empty for Touch and Release, whose calls hand back no list.
    QList<quint64> dropped; // the files that gave their pixels up
    qint64 held;            // the bytes held afterwards
};
} // namespace

// Lets the list travel as a test data column; the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<Step>)

void TestPixelBudget::filesUsedLongestAgoGiveWay_data()
{
    QTest::addColumn<QList<Step>>("steps");
    // A budget of 100 bytes.
    QTest::newRow("within the limit")
        << QList<Step>{{Use::Hold, 1, 40, {}, 40}, {Use::Hold, 2, 60, {}, 100}};
    // 40 + 40 + 40 is 120; without file 1 it is 80.
    QTest::newRow("the oldest gives way") << QList<Step>{
        {Use::Hold, 1, 40, {}, 40}, {Use::Hold, 2, 40, {}, 80}, {Use::Hold, 3, 40, {1}, 80}};
    // 90 + 80 is 170, then 140, 110 and at last 80 as files 1, 2 and 3 go.
    QTest::newRow("as many as it takes") << QList<Step>{{Use::Hold, 1, 30, {}, 30},
                                                        {Use::Hold, 2, 30, {}, 60},
                                                        {Use::Hold, 3, 30, {}, 90},
                                                        {Use::Hold, 4, 80, {1, 2, 3}, 80}};
    QTest::newRow("a touched file is new again") << QList<Step>{{Use::Hold, 1, 40, {}, 40},
                                                                {Use::Hold, 2, 40, {}, 80},
                                                                {Use::Touch, 1, 0, {}, 80},
                                                                {Use::Hold, 3, 40, {2}, 80}};
    // Even without file 1 the total is 150: the file just held is not dropped, so the limit can be
    // exceeded.
    QTest::newRow("a file larger than the limit keeps its own")
        << QList<Step>{{Use::Hold, 1, 40, {}, 40}, {Use::Hold, 2, 150, {1}, 150}};
    // The second hold replaces 40 by 70 rather than adding up to 110, which leaves room for
    // exactly 30.
    QTest::newRow("held again, counted once") << QList<Step>{
        {Use::Hold, 1, 40, {}, 40}, {Use::Hold, 1, 70, {}, 70}, {Use::Hold, 2, 30, {}, 100}};
    // File 9 was never held: releasing or touching it changes nothing.
    QTest::newRow("released, no longer counted") << QList<Step>{
        {Use::Hold, 1, 40, {}, 40},  {Use::Hold, 2, 40, {}, 80},    {Use::Release, 1, 0, {}, 40},
        {Use::Hold, 3, 60, {}, 100}, {Use::Release, 9, 0, {}, 100}, {Use::Touch, 9, 0, {}, 100}};
}

void TestPixelBudget::filesUsedLongestAgoGiveWay()
{
    QFETCH(QList<Step>, steps);
    PixelBudget budget(100);
    QCOMPARE(budget.limit(), 100);
    for (const Step &step : steps) {
        QList<quint64> dropped;
        switch (step.use) {
        case Use::Hold:
            dropped = budget.hold(step.key, step.bytes);
            break;
        case Use::Touch:
            budget.touch(step.key);
            break;
        case Use::Release:
            budget.release(step.key);
            break;
        }
        QCOMPARE(dropped, step.dropped);
        QCOMPARE(budget.bytesHeld(), step.held);
    }
}

QTEST_GUILESS_MAIN(TestPixelBudget)
#include "tst_pixelbudget.moc"
