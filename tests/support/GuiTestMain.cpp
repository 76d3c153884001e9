#include "DecimalComma.h"
#include "NoSessionBus.h"

#include <gtest/gtest.h>
#include <QApplication>

// Window tests run on Qt's offscreen platform unless a display platform is chosen explicitly.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    nameNoSessionBus();
    const bool decimalComma = takeDecimalCommaRun(argc, argv);
    QApplication app(argc, argv);
    if (!checkDecimalCommaRun(decimalComma))
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
