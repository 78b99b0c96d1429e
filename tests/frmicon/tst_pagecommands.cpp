/*
 * Runs the page commands through the Browser fixture, whose scripted toolkit stands in for the
 * dialogs, and compares the window's state with what it displays. Each `_data` function supplies
 * the rows for the test of the same name. Expected dialogs are queued before the command that
 * opens them. Most tests share one three-page folder, filled before the first of them runs. The
 * last test leaves the window out and drives PageCommands directly against real Qt dialogs.
 */
#include "frmicon/iconcell.h"
#include "frmicon/pagecommands.h"
#include "tests/frmicon/browserfixture.h"
#include "tests/support/modalwatcher.h"
#include "toolkit/qttoolkit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Moving between pages: first, last, next, previous and the page-number prompt.
class TestPageCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void sameFailureAgainWhenThePageIsShownAgain_data();
    void sameFailureAgainWhenThePageIsShownAgain();
    void promptAnswers_data();
    void promptAnswers();
    void promptWithoutPagesRefusesEveryNumber();
    void promptThroughTheRealDialogs();

private:
    IconFolder m_threePages; // 113 icons
};

namespace {
QString prompt(int pageCount)
{
    return QStringLiteral("Please choose a page to view. The last page number is %1.")
        .arg(pageCount);
}

QString rangeMessage(int pageCount)
{
    // QString::arg replaces every occurrence of the lowest-numbered marker, so a single call fills
    // in both numbers. With no pages the text reads "between 1 and 0".
    return QStringLiteral("The last page is %1. Please enter a page between 1 and %1.")
        .arg(pageCount);
}

void expectRangeMessage(ScriptedToolkit &toolkit, int pageCount)
{
    toolkit.expectMessage(rangeMessage(pageCount), MessageStyle::Exclamation,
                          QStringLiteral("Wait a minute..."));
}
} // namespace

void TestPageCommands::initTestCase()
{
    // At 56 icons a page, 113 is the smallest number that needs a third page: 56 + 56 + 1. The
    // last page therefore holds a single icon.
    QVERIFY(m_threePages.addIcons(113));
}

void TestPageCommands::commands_data()
{
    QTest::addColumn<bool>("loaded"); // false: the chooser was cancelled at start-up
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("to");

    QTest::newRow("First from page 3") << true << 3 << QStringLiteral("MNUFirst") << 1;
    QTest::newRow("First on page 1") << true << 1 << QStringLiteral("MNUFirst") << 1;
    QTest::newRow("Last from page 1") << true << 1 << QStringLiteral("MNULast") << 3;
    QTest::newRow("Last on page 3") << true << 3 << QStringLiteral("MNULast") << 3;
    QTest::newRow("Next from page 1") << true << 1 << QStringLiteral("MNUNxtPg") << 2;
    QTest::newRow("Next from page 2") << true << 2 << QStringLiteral("MNUNxtPg") << 3;
    QTest::newRow("Next on the last page") << true << 3 << QStringLiteral("MNUNxtPg") << 3;
    QTest::newRow("Previous from page 3") << true << 3 << QStringLiteral("MNUPrvPg") << 2;
    QTest::newRow("Previous on page 1") << true << 1 << QStringLiteral("MNUPrvPg") << 1;
    // With a page count of 0 the commands part ways: First and Previous stay at the lower bound 1,
    // while Last and Next end at the page count, 0.
    QTest::newRow("nothing loaded: First") << false << 1 << QStringLiteral("MNUFirst") << 1;
    QTest::newRow("nothing loaded: Last") << false << 1 << QStringLiteral("MNULast") << 0;
    QTest::newRow("nothing loaded: Next") << false << 1 << QStringLiteral("MNUNxtPg") << 0;
    QTest::newRow("nothing loaded: Previous") << false << 1 << QStringLiteral("MNUPrvPg") << 1;
}

void TestPageCommands::commands()
{
    QFETCH(bool, loaded);
    QFETCH(int, from);
    QFETCH(QString, command);
    QFETCH(int, to);
    Browser browser;
    if (loaded)
        browser.expectChooser(m_threePages.path());
    else
        browser.expectChooserCancelled();
    browser.start();
    // Reaches the starting page by from - 1 Next commands. For page 1 the loop does nothing, which
    // the unloaded rows need, since Next would take them to page 0. The comparison after it
    // confirms the starting point before the command under test runs.
    for (int page = 1; page < from; ++page)
        browser.choose("MNUNxtPg");
    QCOMPARE(browser.window.state().CurrentPage, from);

    // A marker the page display overwrites: every command shows its page, changed or not.
    browser.pageLine().setText(QStringLiteral("not shown again"));
    browser.choose(qPrintable(command));

    const int pageCount = loaded ? 3 : 0;
    QCOMPARE(browser.window.state().CurrentPage, to);
    QCOMPARE(browser.window.state().PageCount, pageCount);
    QCOMPARE(browser.pageLine().text(), pageLineText(to, pageCount));
    if (loaded) {
        QCOMPARE(browser.folderLine().text(),
                 QStringLiteral("Icons found in ") + m_threePages.path());
        // The first cell shows which page's icons are displayed: page 3 must begin at index 56 * 2
        // = 112, the last of the 113.
        QCOMPARE(browser.nameLabel(0).text(), IconFolder::iconName(56 * (to - 1)));
        QCOMPARE(shownColour(browser.cell(0)), IconFolder::iconColour(56 * (to - 1)));
    } else {
        QCOMPARE(browser.folderLine().text(), QStringLiteral("Icons found in "));
        QCOMPARE(browser.visibleCells(), 0);
    }
}

void TestPageCommands::sameFailureAgainWhenThePageIsShownAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Previous on page 1") << QStringLiteral("MNUPrvPg");
    QTest::newRow("Next on the last page") << QStringLiteral("MNUNxtPg");
    QTest::newRow("First on page 1") << QStringLiteral("MNUFirst");
    QTest::newRow("Last on the last page") << QStringLiteral("MNULast");
}

void TestPageCommands::sameFailureAgainWhenThePageIsShownAgain()
{
    QFETCH(QString, command);
    IconFolder folder;
    QVERIFY(folder.addIcons(2));
    // The second icon's name now has contents that are no icon, so showing the page reports a
    // failure. Everything fits on one page, which is both first and last, so each of the four
    // commands stays on it.
    QVERIFY(folder.addFile(IconFolder::iconName(1), IconFolder::notAnIcon()));
    Browser browser;
    const QString invalid = QStringLiteral("Invalid icon file - ") + IconFolder::iconName(1);
    browser.expectChooser(folder.path());
    browser.toolkit.expectMessage(invalid, MessageStyle::Stop, QStringLiteral("Error 481"));
    browser.loadIcons();
    // The message from loading must be used up before the same one is queued again; otherwise the
    // second expectation would not prove that the command itself reported the failure.
    browser.toolkit.verifyDone();

    browser.toolkit.expectMessage(invalid, MessageStyle::Stop, QStringLiteral("Error 481"));
    browser.choose(qPrintable(command));
    browser.toolkit.verifyDone();
    QCOMPARE(browser.window.state().CurrentPage, 1);
}

void TestPageCommands::promptAnswers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("page"); // 0: nothing shown, the current page stays 2

    // A braced list cannot be an operand of <<, so this turns the answers of a row into one
    // QStringList value.
    const auto answers = [](std::initializer_list<QString> list) { return QStringList(list); };
    const QString cancel;
    QTest::newRow("cancel") << answers({cancel}) << 0;
    QTest::newRow("the last page") << answers({QStringLiteral("3")}) << 3;
    QTest::newRow("the first page") << answers({QStringLiteral("1")}) << 1;
    QTest::newRow("the page shown") << answers({QStringLiteral("2")}) << 2;
    QTest::newRow("one past the last, then cancel") << answers({QStringLiteral("4"), cancel}) << 0;
    QTest::newRow("zero, then a page") << answers({QStringLiteral("0"), QStringLiteral("1")}) << 1;
    // The fraction is dropped, not rounded: 2.7 gives page 2, and 0.5 becomes 0, which is out of
    // range.
    QTest::newRow("2.7") << answers({QStringLiteral("2.7")}) << 2;
    QTest::newRow("0.5") << answers({QStringLiteral("0.5"), cancel}) << 0;
    QTest::newRow("blanks around") << answers({QStringLiteral(" 3 ")}) << 3;
    QTest::newRow("blanks only") << answers({QStringLiteral("  "), cancel}) << 0;
    QTest::newRow("negative") << answers({QStringLiteral("-2"), cancel}) << 0;
    QTest::newRow("letters") << answers({QStringLiteral("three"), cancel}) << 0;
    QTest::newRow("1e3") << answers({QStringLiteral("1e3"), cancel}) << 0;
    QTest::newRow("0x10") << answers({QStringLiteral("0x10"), cancel}) << 0;
    QTest::newRow("comma") << answers({QStringLiteral("1,5"), cancel}) << 0;
    // Too large even for a double, which ends near 1.8e308; it must be refused like any other
    // number past the last page.
    QTest::newRow("400 digits") << answers({QString(400, QLatin1Char('9')), cancel}) << 0;
    QTest::newRow("refused until valid") << answers({QStringLiteral("9"), QStringLiteral("x"),
                                                     QStringLiteral("0"), QStringLiteral("3")})
                                         << 3;
}

void TestPageCommands::promptAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, page);
    Browser browser;
    browser.load(m_threePages.path());
    browser.choose("MNUNxtPg");
    // Tells a page shown again from one left alone. In the row that answers 2, the current page is
    // 2 either way, and only this text reveals that the page was displayed.
    browser.pageLine().setText(QStringLiteral("not shown again"));

    // Every answer but the last is refused and followed by the range message; the last is a valid
    // page or a cancel, which ends the prompt silently. For "4" then cancel the script is input,
    // message, input.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        browser.toolkit.expectInput(answers[i]);
        if (i + 1 < answers.size())
            expectRangeMessage(browser.toolkit, 3);
    }
    browser.choose("MNUPage");
    browser.toolkit.verifyDone();

    for (const auto &[shownPrompt, title] : browser.toolkit.inputs()) {
        QCOMPARE(shownPrompt, prompt(3));
        QCOMPARE(title, QStringLiteral("Page Number"));
    }
    // The loop above would pass if no prompt had appeared, so the count is checked too.
    QCOMPARE(browser.toolkit.inputs().size(), answers.size());
    QCOMPARE(browser.window.state().CurrentPage, page ? page : 2);
    QCOMPARE(browser.pageLine().text(),
             page ? pageLineText(page, 3) : QStringLiteral("not shown again"));
}

void TestPageCommands::promptWithoutPagesRefusesEveryNumber()
{
    Browser browser;
    browser.expectChooserCancelled();
    browser.start();
    // The current page is 1 although there are no pages, yet 1 is refused just like 0. Only the
    // cancel queued after the loop ends the prompt.
    for (const char *answer : {"1", "0"}) {
        browser.toolkit.expectInput(QLatin1String(answer));
        expectRangeMessage(browser.toolkit, 0);
    }
    browser.toolkit.expectInput(QString());
    browser.choose("MNUPage");
    browser.toolkit.verifyDone();
    QCOMPARE(browser.toolkit.inputs().constFirst().first, prompt(0));
    QCOMPARE(browser.window.state().CurrentPage, 1);
    QCOMPARE(browser.pageLine().text(), QString());
}

void TestPageCommands::promptThroughTheRealDialogs()
{
    QtToolkit toolkit;
    BrowserState state;
    state.PageCount = 5;
    state.CurrentPage = 1;
    QList<int> shown;
    // The callback only records the page, so the change of CurrentPage checked at the end has to
    // come from PageCommands itself.
    PageCommands commands(toolkit, state, [&](int page) { shown.append(page); });

    QStringList seen;
    // Arms a handler for the next modal dialog. It runs after this call has returned, so the text
    // and the follow-up are captured by copy, while `seen` outlives it in the test function.
    const auto answer = [&](const QString &typed, auto next) {
        whenModalShown([&seen, typed, next](QWidget &modal) {
            auto *dialog = expectedModal<QInputDialog>(modal);
            if (!dialog)
                return;
            seen.append(dialog->windowTitle() + QLatin1Char('|') + dialog->labelText());
            // The follow-up must be armed before OK is clicked, because askForPage() opens the
            // next dialog once this one closes and blocks until someone answers it.
            next();
            QTest::keyClicks(dialog->findChild<QLineEdit *>(), typed);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    };
    const auto dismissMessage = [&] {
        whenModalShown([&seen, &answer](QWidget &modal) {
            auto *box = expectedModal<QMessageBox>(modal);
            if (!box)
                return;
            seen.append(box->windowTitle() + QLatin1Char('|') + box->text());
            // Armed before the box closes, for the same reason. Nothing follows this answer, since
            // 4.5 is accepted as page 4.
            answer(QStringLiteral("4.5"), [] {});
            box->button(QMessageBox::Ok)->click();
        });
    };
    // Starts the chain: 6 is past the last page, 5, so the message box appears, and after it the
    // prompt returns to receive 4.5.
    answer(QStringLiteral("6"), dismissMessage);
    commands.askForPage();

    // The titles and texts are logged as each dialog appears, so this also checks their order and
    // that the prompt came back after the refusal.
    QCOMPARE(seen, QStringList({QStringLiteral("Page Number|") + prompt(5),
                                QStringLiteral("Wait a minute...|") + rangeMessage(5),
                                QStringLiteral("Page Number|") + prompt(5)}));
    QCOMPARE(shown, QList<int>({4}));
    QCOMPARE(state.CurrentPage, 4);
}

QTEST_MAIN(TestPageCommands)
#include "tst_pagecommands.moc"
