#include "bench/widgetbenchmark.h"

#include <benchmark/benchmark.h>

WidgetBenchmarkApplication::WidgetBenchmarkApplication(int &argc, char **argv)
    : QApplication(offscreenUnlessNamed(argc), argv)
{
    benchmark::Initialize(&argc, argv);
    m_argumentsUnderstood = !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// The platform is read when QApplication is made, so it is chosen before.
int &WidgetBenchmarkApplication::offscreenUnlessNamed(int &argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}
