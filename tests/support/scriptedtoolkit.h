#pragma once

#include "toolkit/toolkit.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <source_location>
#include <variant>

// The toolkit for tests. It is strict: every message box, input box, modal show, beep and
// printer the code under test asks for must have been expected, in order, and whatever is still
// expected when the test ends fails it. A failure is reported at the test's line that expected
// the call, or, for a call nobody expected, at the line of the last expectation met.
class ScriptedToolkit final : public Toolkit
{
public:
    using Where = std::source_location;

    struct Message
    {
        QString text;
        MessageStyle style = MessageStyle::Stop;
        QString title;
        bool operator==(const Message &) const = default;
    };

    explicit ScriptedToolkit(Where where = Where::current());
    ~ScriptedToolkit() override;

    // Expects a message box; `whileShown` runs while it "is open", to look at the windows.
    void expectMessage(const QString &text, MessageStyle style, const QString &title,
                       std::function<void()> whileShown = {}, Where where = Where::current());
    // Expects an input box and answers it ("" is Cancel).
    void expectInput(const QString &answer, Where where = Where::current());
    // Expects a modal show; the script plays the user's part and must hide or close the dialog.
    void expectModal(std::function<void(QDialog &)> script, Where where = Where::current());
    void expectBeep(Where where = Where::current());
    // Expects a request for the default printer; a null factory result means "no printer". The
    // factory runs where the printer lookup does, off the windows' thread.
    void expectPrinter(std::function<std::unique_ptr<QPrinter>()> makePrinter,
                       Where where = Where::current());

    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Every call so far, as "messageBox", "inputBox" … in order.
    const QStringList &calls() const { return m_calls; }
    const QList<Message> &messages() const { return m_messages; }
    // The prompts and titles the input boxes showed.
    const QList<QPair<QString, QString>> &inputs() const { return m_inputs; }

    // Fails the running test if anything expected has not happened. Also run on destruction.
    void verifyDone();

    void messageBox(const QString &text, MessageStyle style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    void showModal(QDialog &dialog) override;
    void beep() override;
    QString programFolder() const override { return m_programFolder; }
    PrinterLookup printerLookup() override;

private:
    struct ExpectedMessage
    {
        static constexpr const char *Call = "messageBox";
        Message message;
        std::function<void()> whileShown;
        Where where;
    };
    struct ExpectedInput
    {
        static constexpr const char *Call = "inputBox";
        QString answer;
        Where where;
    };
    struct ExpectedModal
    {
        static constexpr const char *Call = "showModal";
        std::function<void(QDialog &)> script;
        Where where;
    };
    struct ExpectedBeep
    {
        static constexpr const char *Call = "beep";
        Where where;
    };
    struct ExpectedPrinter
    {
        static constexpr const char *Call = "printerLookup";
        std::function<std::unique_ptr<QPrinter>()> makePrinter;
        Where where;
    };
    using Expectation =
        std::variant<ExpectedMessage, ExpectedInput, ExpectedModal, ExpectedBeep, ExpectedPrinter>;

    // Records the call and takes the next expectation, failing the test when it is of another
    // kind or there is none.
    template <typename Expected> std::optional<Expected> take(const QString &call);
    static QString describe(const Expectation &expectation);
    static Where whereOf(const Expectation &expectation);

    std::deque<Expectation> m_expected;
    Where m_lastMet;
    QStringList m_calls;
    QList<Message> m_messages;
    QList<QPair<QString, QString>> m_inputs;
    QString m_programFolder;
    bool m_verified = false;
};

QDebug operator<<(QDebug debug, const ScriptedToolkit::Message &message);
