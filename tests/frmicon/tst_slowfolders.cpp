#include "tests/frmicon/browserfixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <dirent.h>
#include <dlfcn.h>

namespace {
constexpr int LongestWaitMs = 5000;

// Folders on a disk that lists them only when the test lets it: opening one for listing waits
// for a permit from grant(). A listing that gets none within a few seconds goes on and is
// counted, so a window that lists folders on its own thread, where no permit can come from,
// fails the test instead of hanging it.
class ListingGate
{
public:
    // The folder whose listings wait; set before the window lists anything.
    void slowDown(const QByteArray &folder) { m_folder = folder; }
    void grant() { m_permits.release(); }
    int listings() const { return m_listings; }
    int onWindowThread() const { return m_onWindowThread; }
    int unanswered() const { return m_unanswered; }

    void pass(const char *folder)
    {
        if (m_folder.isEmpty() || m_folder != folder)
            return;
        ++m_listings;
        m_onWindowThread += QThread::currentThread() == QCoreApplication::instance()->thread();
        if (!m_permits.tryAcquire(1, LongestWaitMs))
            ++m_unanswered;
    }

private:
    QByteArray m_folder;
    QSemaphore m_permits;
    std::atomic<int> m_listings = 0;
    std::atomic<int> m_onWindowThread = 0;
    std::atomic<int> m_unanswered = 0;
};

ListingGate gate;
} // namespace

// Every folder the program lists, in the chooser and for the main window's file list, is opened
// with opendir(): this one, which passes the gate first.
extern "C" DIR *opendir(const char *folder)
{
    using Opendir = DIR *(*)(const char *);
    static const auto systemOpendir = reinterpret_cast<Opendir>(dlsym(RTLD_NEXT, "opendir"));
    gate.pass(folder);
    return systemOpendir(folder);
}

// The folder chooser and the main window's file list on a disk that is slow to list a folder:
// the listings run away from the windows, which keep painting meanwhile.
class TestSlowFolders : public QObject
{
    Q_OBJECT

private slots:
    void foldersAreListedWithTheWindowsPainting();
};

namespace {
// How often the widgets given have been painted, together.
class FrameCount : public QObject
{
public:
    explicit FrameCount(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }

    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        frames += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

void TestSlowFolders::foldersAreListedWithTheWindowsPainting()
{
    IconFolder parent;
    QVERIFY(QDir(parent.path()).mkpath(QStringLiteral("slow/inner")));
    const QString slowFolder = parent.filePath(QStringLiteral("slow"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(parent.addFile(QStringLiteral("slow/") + IconFolder::iconName(i),
                               IconFolder::soundIcon(IconFolder::iconColour(i))));
    gate.slowDown(QFile::encodeName(slowFolder));
    // The folder is removed at a normal pace.
    const auto normalPace = qScopeGuard([] { gate.slowDown({}); });

    Browser browser;
    browser.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    int listingsInChooser = -1;
    browser.toolkit.expectModal([&](QDialog &chooser) {
        const FrameCount painted({&browser.window, &chooser});
        // The windows are asked for their pixels all along, and the disk answers a listing only
        // once they have painted since it began.
        QTimer exposing;
        connect(&exposing, &QTimer::timeout, &chooser, [&] {
            browser.window.update();
            chooser.update();
        });
        exposing.start(2);
        int framesAtLastAnswer = painted.frames;
        QTimer disk;
        connect(&disk, &QTimer::timeout, &chooser, [&] {
            if (painted.frames > framesAtLastAnswer) {
                framesAtLastAnswer = painted.frames;
                gate.grant();
            }
        });
        disk.start(5);
        // The chooser lists the folder's subfolders; OK lists its icon files for the window.
        chooser.findChild<QObject *>(QStringLiteral("FLEDir"))->setProperty("path", slowFolder);
        QVERIFY(waitForListing(chooser));
        listingsInChooser = gate.listings();
        clickOk(chooser);
    });
    browser.loadIcons();

    QCOMPARE(listingsInChooser, 1);
    QCOMPARE(gate.listings(), 2);
    QCOMPARE(gate.onWindowThread(), 0);
    QCOMPARE(gate.unanswered(), 0);
    QCOMPARE(browser.window.state().IconCount, 3);
    QCOMPARE(browser.visibleCells(), 3);
}

QTEST_MAIN(TestSlowFolders)
#include "tst_slowfolders.moc"
