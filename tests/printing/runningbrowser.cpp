#include "tests/printing/runningbrowser.h"

#include <QScreen>
#include <QTest>

void startMaximised(Browser &browser)
{
    browser.window.formLoad();
    // The window takes its maximised size from the event loop, as in the running program.
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    QTRY_COMPARE(browser.window.frameGeometry().size(),
                 browser.window.screen()->availableGeometry().size());
}

void startOnIcons(Browser &browser, IconFolder &icons, int count)
{
    icons.addIcons(count);
    browser.expectChooser(icons.path());
    startMaximised(browser);
}
