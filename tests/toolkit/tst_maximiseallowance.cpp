#include "toolkit/maximiseallowance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

// A fixed-size window lets go of its largest size while a maximise is asked for, and only then,
// until its platform has made it normal again.
class TestMaximiseAllowance : public QObject
{
    Q_OBJECT

private slots:
    void largestSizeFollowsTheRequestedState_data();
    void largestSizeFollowsTheRequestedState();
};

void TestMaximiseAllowance::largestSizeFollowsTheRequestedState_data()
{
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("lifted");
    QTest::addColumn<bool>("otherChild"); // a plain QObject the window holds before its allowance
    const QSize fixed(344, 152);
    const QSize unbounded = QWindow().maximumSize();
    QTest::newRow("fixed, maximised")
        << fixed << fixed << int(Qt::WindowMaximized) << true << false;
    QTest::newRow("fixed, maximised, beside another child")
        << fixed << fixed << int(Qt::WindowMaximized) << true << true;
    QTest::newRow("fixed, full screen")
        << fixed << fixed << int(Qt::WindowFullScreen) << true << false;
    QTest::newRow("fixed, minimised")
        << fixed << fixed << int(Qt::WindowMinimized) << false << false;
    QTest::newRow("resizable, maximised")
        << QSize(100, 100) << unbounded << int(Qt::WindowMaximized) << false << false;
    QTest::newRow("only a largest size, maximised")
        << QSize(0, 0) << fixed << int(Qt::WindowMaximized) << false << false;
}

void TestMaximiseAllowance::largestSizeFollowsTheRequestedState()
{
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(int, state);
    QFETCH(bool, lifted);
    QFETCH(bool, otherChild);
    QWindow window;
    window.setMinimumSize(minimum);
    window.setMaximumSize(maximum);
    window.create(); // its platform window reports the states it takes
    if (otherChild)
        new QObject(&window);
    allowToMaximise(window);
    allowToMaximise(window); // a second allowance changes nothing

    window.setWindowStates(Qt::WindowStates(state));
    QCOMPARE(window.maximumSize() != maximum, lifted);
    if (lifted)
        QCOMPARE(window.maximumSize(), QWindow().maximumSize());
    QCoreApplication::processEvents(); // the platform's answer keeps it so
    QCOMPARE(window.maximumSize() != maximum, lifted);

    // Asked to be normal again, the window keeps its room until the platform has made it so.
    window.setWindowStates(Qt::WindowNoState);
    QCOMPARE(window.maximumSize() != maximum, lifted);
    QTRY_COMPARE(window.maximumSize(), maximum);
    QCOMPARE(window.minimumSize(), minimum);
}

QTEST_MAIN(TestMaximiseAllowance)
#include "tst_maximiseallowance.moc"
