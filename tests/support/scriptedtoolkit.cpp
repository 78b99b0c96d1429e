/*
 * Replaces the user with a queue that the test fills in advance. The expect functions append to
 * it, and a toolkit call takes the front entry through take(), which logs the call and fails the
 * test when the queue is empty or the kind differs. A matching entry leaves the queue before its
 * answer, script or factory is used. Whatever remains is reported by verifyDone(), which the
 * destructor runs if the test has not.
 */
#include "tests/support/scriptedtoolkit.h"

#include <QDebug>
#include <QPointer>
#include <QPrinter>
#include <QTest>

#include <utility>

namespace {
void failAt(const QString &what, const std::source_location &where)
{
    // Records the failure without ending the caller, which must still return something harmless.
    QTest::qFail(qPrintable(what), where.file_name(), int(where.line()));
}

QString shown(const ScriptedToolkit::Message &message)
{
    QString text;
    QDebug(&text).nospace() << message;
    return text;
}
} // namespace

QDebug operator<<(QDebug debug, const ScriptedToolkit::Message &message)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Message(" << message.text << ", " << int(message.style) << ", "
                    << message.title << ')';
    return debug;
}

// Until an expectation is met, unexpected calls are reported at the line that made the toolkit.
ScriptedToolkit::ScriptedToolkit(Where where)
    : m_lastMet(where)
{
}

ScriptedToolkit::~ScriptedToolkit()
{
    // Nothing is checked here after an explicit verifyDone(), so a test that calls it must do so
    // after its last expectation.
    if (!m_verified)
        verifyDone();
}

void ScriptedToolkit::expectMessage(const QString &text, MessageStyle style, const QString &title,
                                    std::function<void()> whileShown, Where where)
{
    m_expected.push_back(ExpectedMessage{{text, style, title}, std::move(whileShown), where});
}

void ScriptedToolkit::expectInput(const QString &answer, Where where)
{
    m_expected.push_back(ExpectedInput{answer, where});
}

void ScriptedToolkit::expectModal(std::function<void(QDialog &)> script, Where where)
{
    m_expected.push_back(ExpectedModal{std::move(script), where});
}

void ScriptedToolkit::expectBeep(Where where)
{
    m_expected.push_back(ExpectedBeep{where});
}

void ScriptedToolkit::expectPrinter(std::function<std::unique_ptr<QPrinter>()> makePrinter,
                                    Where where)
{
    m_expected.push_back(ExpectedPrinter{std::move(makePrinter), where});
}

QString ScriptedToolkit::describe(const Expectation &expectation)
{
    // Only a message box has content to show; the other kinds are told apart by their call name
    // alone.
    if (const auto *message = std::get_if<ExpectedMessage>(&expectation))
        return QLatin1String(ExpectedMessage::Call) + QLatin1Char(' ') + shown(message->message);
    return std::visit([](const auto &expected) { return QString::fromLatin1(expected.Call); },
                      expectation);
}

ScriptedToolkit::Where ScriptedToolkit::whereOf(const Expectation &expectation)
{
    return std::visit([](const auto &expected) { return expected.where; }, expectation);
}

template <typename Expected> std::optional<Expected> ScriptedToolkit::take(const QString &call)
{
    m_calls.append(QLatin1String(Expected::Call));
    if (m_expected.empty()) {
        failAt(
            QStringLiteral("unexpected call: %1 (nothing was expected after this line)").arg(call),
            m_lastMet);
        return std::nullopt;
    }
    // On a wrong kind the entry stays queued, so a later call can still meet it, or verifyDone()
    // reports it as well.
    Expected *next = std::get_if<Expected>(&m_expected.front());
    if (!next) {
        failAt(QStringLiteral("expected %1, got %2").arg(describe(m_expected.front()), call),
               whereOf(m_expected.front()));
        return std::nullopt;
    }
    // Moved out first, because pop_front() destroys what `next` points to.
    Expected taken = std::move(*next);
    m_expected.pop_front();
    m_lastMet = taken.where;
    return taken;
}

void ScriptedToolkit::verifyDone()
{
    m_verified = true;
    // The queue is emptied by the exchange, so a second run does not report the same entries
    // again.
    for (const Expectation &left : std::exchange(m_expected, {}))
        failAt(QStringLiteral("expected but never called: %1").arg(describe(left)), whereOf(left));
}

void ScriptedToolkit::messageBox(const QString &text, MessageStyle style, const QString &title)
{
    const Message message{text, style, title};
    // Kept before the check, so messages() also holds boxes nobody expected.
    m_messages.append(message);
    const std::optional<ExpectedMessage> expected = take<ExpectedMessage>(
        QLatin1String(ExpectedMessage::Call) + QLatin1Char(' ') + shown(message));
    if (!expected)
        return;
    // By now the entry is used up: a box with the wrong text does not run `whileShown`.
    if (!(expected->message == message)) {
        failAt(QStringLiteral("expected %1, got %2").arg(shown(expected->message), shown(message)),
               expected->where);
        return;
    }
    if (expected->whileShown)
        expected->whileShown();
}

QString ScriptedToolkit::inputBox(const QString &prompt, const QString &title)
{
    m_inputs.append({prompt, title});
    const std::optional<ExpectedInput> expected =
        take<ExpectedInput>(QLatin1String(ExpectedInput::Call) + QLatin1Char(' ') + prompt);
    return expected ? expected->answer : QString();
}

void ScriptedToolkit::showModal(QDialog &dialog)
{
    const std::optional<ExpectedModal> expected =
        take<ExpectedModal>(QLatin1String(ExpectedModal::Call) + QLatin1Char(' ') +
                            QLatin1String(dialog.metaObject()->className()));
    if (!expected)
        return;
    // The script may delete the dialog; the guard is then null and the dialog is not touched
    // again.
    QPointer<QDialog> guard(&dialog);
    // show() returns at once, unlike exec(), so the script runs directly after it.
    dialog.show();
    expected->script(dialog);
    if (guard && guard->isVisible()) {
        failAt(QStringLiteral("the modal dialog is still shown after its script"), expected->where);
        guard->hide();
    }
}

void ScriptedToolkit::beep()
{
    take<ExpectedBeep>(QLatin1String(ExpectedBeep::Call));
}

PrinterLookup ScriptedToolkit::printerLookup()
{
    const std::optional<ExpectedPrinter> expected =
        take<ExpectedPrinter>(QLatin1String(ExpectedPrinter::Call));
    // The caller still gets a lookup it can run; it finds no printer.
    if (!expected)
        return [] { return std::unique_ptr<QPrinter>(); };
    return expected->makePrinter;
}
