#include "tests/support/scriptedtoolkit.h"

#include <QDebug>
#include <QPrinter>
#include <QTest>

namespace {
void fail(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}
} // namespace

QDebug operator<<(QDebug debug, const ScriptedToolkit::Message &message)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Message(" << message.text << ", " << message.style << ", " << message.title
                    << ')';
    return debug;
}

ScriptedToolkit::ScriptedToolkit() = default;

ScriptedToolkit::~ScriptedToolkit()
{
    if (!m_verified)
        verifyDone();
}

void ScriptedToolkit::expectMessage(const QString &text, int style, const QString &title,
                                    std::function<void()> whileShown)
{
    Expectation e;
    e.kind = QStringLiteral("messageBox");
    e.message = {text, style, title};
    e.whileShown = std::move(whileShown);
    m_expected.push_back(std::move(e));
}

void ScriptedToolkit::expectInput(const QString &answer)
{
    Expectation e;
    e.kind = QStringLiteral("inputBox");
    e.answer = answer;
    m_expected.push_back(std::move(e));
}

void ScriptedToolkit::expectModal(std::function<void(QDialog &)> script)
{
    Expectation e;
    e.kind = QStringLiteral("showModal");
    e.script = std::move(script);
    m_expected.push_back(std::move(e));
}

void ScriptedToolkit::expectBeep()
{
    Expectation e;
    e.kind = QStringLiteral("beep");
    m_expected.push_back(std::move(e));
}

void ScriptedToolkit::expectPrinter(std::function<std::unique_ptr<QPrinter>()> makePrinter)
{
    Expectation e;
    e.kind = QStringLiteral("defaultPrinter");
    e.makePrinter = std::move(makePrinter);
    m_expected.push_back(std::move(e));
}

bool ScriptedToolkit::take(const QString &kind, Expectation &out)
{
    m_calls.append(kind);
    if (m_expected.empty()) {
        fail(QStringLiteral("unexpected call: %1").arg(kind));
        return false;
    }
    if (m_expected.front().kind != kind) {
        fail(QStringLiteral("expected %1, got %2").arg(m_expected.front().kind, kind));
        return false;
    }
    out = std::move(m_expected.front());
    m_expected.pop_front();
    return true;
}

void ScriptedToolkit::verifyDone()
{
    m_verified = true;
    if (!m_expected.empty()) {
        QStringList left;
        for (const Expectation &e : m_expected)
            left.append(e.kind == QLatin1String("messageBox")
                            ? e.kind + QLatin1Char(' ') + e.message.text
                            : e.kind);
        m_expected.clear();
        fail(QStringLiteral("expected but never called: %1").arg(left.join(QStringLiteral(", "))));
    }
}

void ScriptedToolkit::messageBox(const QString &text, int style, const QString &title)
{
    const Message shown{text, style, title};
    m_messages.append(shown);
    Expectation e;
    if (!take(QStringLiteral("messageBox"), e))
        return;
    if (!(e.message == shown)) {
        QString expected, got;
        QDebug(&expected) << e.message;
        QDebug(&got) << shown;
        fail(QStringLiteral("expected %1, got %2").arg(expected, got));
        return;
    }
    if (e.whileShown)
        e.whileShown();
}

QString ScriptedToolkit::inputBox(const QString &prompt, const QString &title)
{
    m_inputs.append({prompt, title});
    Expectation e;
    if (!take(QStringLiteral("inputBox"), e))
        return QString();
    return e.answer;
}

void ScriptedToolkit::showModal(QDialog &dialog)
{
    Expectation e;
    if (!take(QStringLiteral("showModal"), e))
        return;
    QPointer<QDialog> guard(&dialog);
    dialog.show();
    e.script(dialog);
    if (guard && guard->isVisible()) {
        fail(QStringLiteral("the modal dialog is still shown after its script"));
        guard->hide();
    }
}

void ScriptedToolkit::beep()
{
    Expectation e;
    take(QStringLiteral("beep"), e);
}

std::unique_ptr<QPrinter> ScriptedToolkit::defaultPrinter()
{
    Expectation e;
    if (!take(QStringLiteral("defaultPrinter"), e))
        return nullptr;
    return e.makePrinter();
}
