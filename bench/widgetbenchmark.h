#pragma once

#include <QApplication>

// The application a benchmark of windows runs in: on the offscreen platform unless
// QT_QPA_PLATFORM names another, with Google Benchmark's options taken from the arguments after
// Qt's.
class WidgetBenchmarkApplication : public QApplication
{
public:
    WidgetBenchmarkApplication(int &argc, char **argv);

    // False when an argument is left that neither Qt nor Google Benchmark knows; it has been
    // reported.
    bool argumentsUnderstood() const { return m_argumentsUnderstood; }

private:
    static int &offscreenUnlessNamed(int &argc);

    bool m_argumentsUnderstood = false;
};
