#pragma once

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QtGlobal>

// The main() of a benchmark that needs a Qt application (App: QGuiApplication, or QApplication
// for widgets): on the offscreen platform unless the environment names another.
template <class App> int runOffscreenBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
