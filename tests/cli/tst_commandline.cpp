/*
 * Feeds tables of command lines to Cli::CommandLine and of texts to Cli::positiveNumber. For the
 * parser, outcome() builds an argv, parses it and flattens flag, value and operands into one
 * string list, so a row states its whole result as a list. A refused command line gives BadUsage
 * instead, which the rows name directly.
 */
#include "cli/commandline.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

const QStringList BadUsage = {QStringLiteral("bad usage")};

// A parse of a command line with a flag --all and an option --png that takes a value, written
// as what it sets: "all" when the flag is set, "png=VALUE", then the operands; "bad usage" when
// the parse fails.
QStringList outcome(const QStringList &arguments)
{
    std::vector<std::string> words = {"program"};
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    // Filled only once words is complete: growing that vector moves its strings and would leave
    // earlier pointers dangling.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());

    bool all = false;
    std::string png;
    Cli::CommandLine commandLine("program", "program [--all] [--png DIR] FILE...");
    commandLine.addFlag("--all", all);
    commandLine.addValue("--png", png);
    const std::optional<std::vector<std::string>> operands =
        commandLine.parse(int(argv.size()), argv.data());
    // Returns before all and png are read, so whatever a refused line had already set does not
    // show.
    if (!operands)
        return BadUsage;
    QStringList result;
    if (all)
        result.append(QStringLiteral("all"));
    if (!png.empty())
        result.append(QStringLiteral("png=") + QString::fromStdString(png));
    for (const std::string &operand : *operands)
        result.append(QString::fromStdString(operand));
    return result;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void positiveNumber_data();
    void positiveNumber();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("outcome");

    // Splits on blanks and drops empty parts, so it cannot express an empty argument; the row for
    // an empty value builds its list by hand.
    const auto words = [](const char *text) {
        return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    };
    QTest::newRow("nothing") << QStringList() << QStringList();
    QTest::newRow("operands in order") << words("b a") << words("b a");
    QTest::newRow("a flag anywhere") << words("a --all b") << words("all a b");
    QTest::newRow("an option's value") << words("--png out a") << words("png=out a");
    // --png takes the next word whatever it looks like, so all stays false and only a is left as
    // an operand.
    QTest::newRow("a value that looks like an option")
        << words("--png --all a") << words("png=--all a");
    QTest::newRow("the value missing") << words("a --png") << BadUsage;
    QTest::newRow("an empty value")
        << QStringList{QStringLiteral("--png"), QString(), QStringLiteral("a")} << BadUsage;
    QTest::newRow("an unknown option") << words("--alll a") << BadUsage;
    QTest::newRow("one dash is a name") << words("-a -") << words("-a -");
    // The first -- ends the options and is itself dropped: --all is set, while --png and --x come
    // back as operands.
    QTest::newRow("after --, options are names")
        << words("--all -- --png --x") << words("all --png --x");
    QTest::newRow("a second -- is a name") << words("-- --") << words("--");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, outcome);
    // The :: reaches the helper function, since the fetched variable of the same name hides it
    // here.
    QCOMPARE(::outcome(arguments), outcome);
}

void TestCommandLine::positiveNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // 0: refused

    QTest::newRow("one") << "1" << 1;
    QTest::newRow("a size") << "256" << 256;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("a sign") << "+5" << 0;
    QTest::newRow("trailing text") << "12px" << 0;
    QTest::newRow("a blank first") << " 12" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("too large for int") << "99999999999" << 0;
}

void TestCommandLine::positiveNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    // An empty result becomes 0, the rows' mark for a refused text.
    QCOMPARE(Cli::positiveNumber(text.toStdString()).value_or(0), number);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
