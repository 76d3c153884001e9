#include "DecimalComma.h"
#include "NoSessionBus.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

// Headless tests still need an application object for Qt's file and event machinery.
int main(int argc, char** argv) {
    nameNoSessionBus();
    const bool decimalComma = takeDecimalCommaRun(argc, argv);
    QCoreApplication app(argc, argv);
    if (!checkDecimalCommaRun(decimalComma))
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
