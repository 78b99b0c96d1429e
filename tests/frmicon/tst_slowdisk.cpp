#include "frmicon/iconcell.h"
#include "tests/frmicon/browserfixture.h"
#include "tests/support/gatedsource.h"

#include "decoder/picture.h"
#include "toolkit/failurewords.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <new>

// The window on a disk that is slow to answer: it keeps painting, fills the cells in order and
// takes no command until the page is shown.
class TestSlowDisk : public QObject
{
    Q_OBJECT

private slots:
    void windowPaintsWhileAPageLoads();
    void windowRepaintsWhileEachFileIsRead();
    void readThatThrowsIsThatFilesFailure();
    void closingEndsAtOnceWhateverHangs_data();
    void closingEndsAtOnceWhateverHangs();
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
        if (browser.window.cursor().shape() == Qt::BusyCursor)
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
    // Its reads go through the gate, which must outlive them.
    QVERIFY(waitForCommand(browser.window));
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

namespace {
// A file whose reads run out of memory, as a decoder's container may.
class ExhaustedSource final : public ByteSource
{
public:
    std::uint64_t size() const override { return 1024; }
    Checked<Bytes> read(std::uint64_t, std::uint64_t) override { throw std::bad_alloc(); }
};

// Something the file system or the print system never answers until the test lets it go; it
// lives on with the thread that waits in it.
struct Hang
{
    QSemaphore entered;
    QSemaphore released;

    void wait()
    {
        entered.release();
        released.acquire();
    }
};

class HangingSource final : public ByteSource
{
public:
    explicit HangingSource(std::shared_ptr<Hang> hang)
        : m_hang(std::move(hang))
    {
    }
    std::uint64_t size() const override { return 1024; }
    Checked<Bytes> read(std::uint64_t, std::uint64_t) override
    {
        m_hang->wait();
        return fileSystemFailure(EIO);
    }

private:
    std::shared_ptr<Hang> m_hang;
};
} // namespace

// The failure is that file's: its message stands at its cell and the page ends there, as for a
// file that cannot be read.
void TestSlowDisk::readThatThrowsIsThatFilesFailure()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(3));
    const QByteArray exhausted = QFile::encodeName(folder.filePath(IconFolder::iconName(1)));
    Browser browser([exhausted](const QByteArray &path) -> std::unique_ptr<ByteSource> {
        if (path == exhausted)
            return std::make_unique<ExhaustedSource>();
        return openIconFile(path);
    });
    browser.expectChooser(folder.path());
    int shownAtTheMessage = -1;
    browser.toolkit.expectMessage(failureWords(int(ErrorCode::OutOfMemory),
                                               QStringLiteral("Out of memory"),
                                               IconFolder::iconName(1)),
                                  MessageStyle::Stop, errorTitle(int(ErrorCode::OutOfMemory)),
                                  [&] { shownAtTheMessage = browser.visibleCells(); });
    browser.loadIcons();
    QCOMPARE(shownAtTheMessage, 1);
    QCOMPARE(browser.visibleCells(), 1);
    QCOMPARE(browser.nameLabel(1).text(), IconFolder::iconName(1));
}

void TestSlowDisk::closingEndsAtOnceWhateverHangs_data()
{
    QTest::addColumn<bool>("printing"); // the printer lookup hangs, else a file's read
    QTest::newRow("a read") << false;
    QTest::newRow("the printer lookup") << true;
}

// Closing drops what the command waits for: the window goes at once, and whatever still hangs
// is left to its thread, which touches nothing of the window when it comes back.
void TestSlowDisk::closingEndsAtOnceWhateverHangs()
{
    QFETCH(bool, printing);
    IconFolder folder;
    QVERIFY(folder.addIcons(2));
    const auto hang = std::make_shared<Hang>();
    const QByteArray hanging = QFile::encodeName(folder.filePath(IconFolder::iconName(1)));
    auto browser = std::make_unique<Browser>(
        [hang, hanging, printing](const QByteArray &path) -> std::unique_ptr<ByteSource> {
            if (path == hanging && !printing)
                return std::make_unique<HangingSource>(hang);
            return openIconFile(path);
        });
    browser->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser->window));
    browser->expectChooser(folder.path());
    if (printing) {
        browser->loadIcons();
        browser->toolkit.expectPrinter([hang]() -> std::unique_ptr<QPrinter> {
            hang->wait();
            return nullptr;
        });
        browser->action("MNUPrtPg").trigger();
    } else {
        browser->action("MNUView").trigger();
    }
    QVERIFY(hang->entered.tryAcquire(1, 10'000));
    QVERIFY(browser->window.isRunningCommand());

    QElapsedTimer closing;
    closing.start();
    QVERIFY(browser->window.close());
    browser.reset();
    const qint64 closedIn = closing.elapsed();
    qInfo("closed in %lld ms with %s hanging", closedIn, printing ? "the lookup" : "a read");
    QVERIFY(closedIn < 1000);

    hang->released.release();
    // The thread comes back to nothing: a use of the window would be caught by the sanitizers.
    QTest::qWait(50);
}

QTEST_MAIN(TestSlowDisk)
#include "tst_slowdisk.moc"
