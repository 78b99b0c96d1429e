#include "tests/printing/runningbrowser.h"

#include <QScreen>
#include <QTest>

namespace {
void showMaximised(Browser &browser)
{
    browser.start();
    // The window takes its maximised size from the event loop, as in the running program.
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    QTRY_COMPARE(browser.window.frameGeometry().size(),
                 browser.window.screen()->availableGeometry().size());
}
} // namespace

bool startMaximised(Browser &browser)
{
    showMaximised(browser);
    return !QTest::currentTestFailed();
}

bool startOnIcons(Browser &browser, IconFolder &icons, int count, Browser::Where where)
{
    if (!icons.addIcons(count))
        return false;
    browser.expectChooser(icons.path(), {}, where);
    return startMaximised(browser);
}
