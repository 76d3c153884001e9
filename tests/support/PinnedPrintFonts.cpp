// Linked into the test programs that lay out and print pages: their fonts are DejaVu's alone
// (tests/support/print-fonts.conf), so that line heights, widths and page breaks do not depend
// on which fonts a machine has installed. Set before the application object reads the font
// configuration.
#include "TestPaths.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
const bool kPinned = [] {
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", QByteArray(testpaths::printFonts));
    return true;
}();
} // namespace
