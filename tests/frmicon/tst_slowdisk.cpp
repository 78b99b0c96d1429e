#include "frmicon/iconcell.h"
#include "tests/frmicon/browserfixture.h"
#include "tests/support/gatedsource.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

// The window on a disk that is slow to answer: it keeps painting, fills the cells in order and
// takes no command until the page is shown.
class TestSlowDisk : public QObject
{
    Q_OBJECT

private slots:
    void windowPaintsWhileAPageLoads();
    void windowRepaintsWhileEachFileIsRead();
};

namespace {
// The cells in the order in which they were first painted with a picture, and how many reads
// had passed by then.
class PaintLog : public QObject
{
public:
    PaintLog(const Browser &browser, const ReadGate &gate)
        : m_gate(gate)
    {
        for (int k = 0; k < IconsPerPage; ++k)
            browser.cell(k).installEventFilter(this);
    }

    QList<int> cells;
    QList<int> readsBefore;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *cell = static_cast<IconCell *>(watched);
        const int index = cell->property("index").toInt();
        if (event->type() == QEvent::Paint && !cell->picture().isNull() && !cells.contains(index)) {
            cells.append(index);
            readsBefore.append(m_gate.reads());
        }
        return false;
    }

private:
    const ReadGate &m_gate;
};

// How often a widget has been painted.
class FrameCount : public QObject
{
public:
    explicit FrameCount(QWidget &widget) { widget.installEventFilter(this); }

    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        frames += event->type() == QEvent::Paint;
        return false;
    }
};

void clickOnTheBar(QMenuBar &bar, QAction &item)
{
    const QPoint centre = bar.actionGeometry(&item).center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, centre);
}
} // namespace

void TestSlowDisk::windowPaintsWhileAPageLoads()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(3));
    ReadGate gate;
    Browser browser([&gate](const QByteArray &path) { return gate.open(path); });
    browser.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    QMenuBar &bar = *browser.window.menuBar();
    QAction &nextPage = browser.action("MNUNxtPg");
    int nextPageChosen = 0;
    connect(&nextPage, &QAction::triggered, this, [&] { ++nextPageChosen; });

    const PaintLog painted(browser, gate);
    bool busyWhileLoading = false;
    // The disk answers one read at a time, and only when the window's thread comes round to
    // it: a window that waited for its reads on its own thread would get no answer at all.
    QTimer disk;
    connect(&disk, &QTimer::timeout, this, [&] {
        busyWhileLoading = busyWhileLoading || browser.window.cursor().shape() == Qt::BusyCursor;
        if (painted.cells.size() == 1)
            clickOnTheBar(bar, nextPage); // dropped: the page is still loading
        gate.grant();
    });
    disk.start(5);
    browser.load(folder.path());
    disk.stop();

    QCOMPARE(gate.unanswered(), 0);
    QTRY_COMPARE(painted.cells, QList<int>({0, 1, 2})); // the last one once the command ends
    // The first cell was on the screen before the last file had been read.
    QVERIFY(painted.readsBefore.constFirst() < gate.reads());
    QVERIFY(busyWhileLoading);
    QCOMPARE(nextPageChosen, 0);
    QCOMPARE(browser.window.cursor().shape(), Qt::ArrowCursor);

    // Once the page is shown, the same click is a command again.
    gate.grant(1000);
    clickOnTheBar(bar, nextPage);
    QCOMPARE(nextPageChosen, 1);
}

void TestSlowDisk::windowRepaintsWhileEachFileIsRead()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(4));
    ReadGate gate;
    Browser browser([&gate](const QByteArray &path) { return gate.open(path); });
    browser.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    QWidget &client = *browser.window.centralWidget();
    const FrameCount painted(client);
    const PaintLog filled(browser, gate);

    // Something on the desktop keeps asking for the window's pixels, as a window dragged over it
    // does, and the disk answers a read only once the window has painted since the last one: a
    // window that could not repaint while a file is read would get no answer.
    QTimer exposing;
    connect(&exposing, &QTimer::timeout, &client, qOverload<>(&QWidget::update));
    exposing.start(2);
    int framesAtLastRead = painted.frames;
    QTimer disk;
    connect(&disk, &QTimer::timeout, this, [&] {
        if (painted.frames > framesAtLastRead) {
            framesAtLastRead = painted.frames;
            gate.grant();
        }
    });
    disk.start(5);
    browser.load(folder.path());
    disk.stop();
    exposing.stop();

    // A grant can come while no read waits (the last file read, the page not yet shown), so the
    // grants may outnumber the reads; what counts is that no read went unanswered.
    QCOMPARE(gate.unanswered(), 0);
    // The cells came onto the screen in order, each before the files after it had been read.
    QTRY_COMPARE(filled.cells, QList<int>({0, 1, 2, 3})); // the last one once the command ends
    for (int k = 1; k < filled.readsBefore.size(); ++k)
        QVERIFY(filled.readsBefore[k - 1] < filled.readsBefore[k]);
}

QTEST_MAIN(TestSlowDisk)
#include "tst_slowdisk.moc"
