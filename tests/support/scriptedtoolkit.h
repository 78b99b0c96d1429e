#pragma once

#include "toolkit/toolkit.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <deque>
#include <functional>

// The toolkit for tests. It is strict: every message box, input box, modal show, beep and
// printer the code under test asks for must have been expected, in order, and whatever is still
// expected when the test ends fails it.
class ScriptedToolkit final : public Toolkit
{
public:
    struct Message
    {
        QString text;
        int style = 0;
        QString title;
        bool operator==(const Message &) const = default;
    };

    ScriptedToolkit();
    ~ScriptedToolkit() override;

    // Expects a message box; `whileShown` runs while it "is open", to look at the windows.
    void expectMessage(const QString &text, int style, const QString &title,
                       std::function<void()> whileShown = {});
    // Expects an input box and answers it ("" is Cancel).
    void expectInput(const QString &answer);
    // Expects a modal show; the script plays the user's part and must hide or close the dialog.
    void expectModal(std::function<void(QDialog &)> script);
    void expectBeep();
    // Expects a request for the default printer; a null factory result means "no printer".
    void expectPrinter(std::function<std::unique_ptr<QPrinter>()> makePrinter);

    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Every call so far, as "messageBox", "inputBox" … in order.
    const QStringList &calls() const { return m_calls; }
    const QList<Message> &messages() const { return m_messages; }
    // The prompts and titles the input boxes showed.
    const QList<QPair<QString, QString>> &inputs() const { return m_inputs; }

    // Fails the running test if anything expected has not happened. Also run on destruction.
    void verifyDone();

    void messageBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    void showModal(QDialog &dialog) override;
    void beep() override;
    QString programFolder() const override { return m_programFolder; }
    std::unique_ptr<QPrinter> defaultPrinter() override;

private:
    struct Expectation
    {
        QString kind;
        Message message;
        std::function<void()> whileShown;
        QString answer;
        std::function<void(QDialog &)> script;
        std::function<std::unique_ptr<QPrinter>()> makePrinter;
    };

    // Takes the next expectation, failing the test when it is not of this kind.
    bool take(const QString &kind, Expectation &out);

    std::deque<Expectation> m_expected;
    QStringList m_calls;
    QList<Message> m_messages;
    QList<QPair<QString, QString>> m_inputs;
    QString m_programFolder;
    bool m_verified = false;
};

QDebug operator<<(QDebug debug, const ScriptedToolkit::Message &message);
