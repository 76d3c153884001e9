/*
 * Switches the process to a decimal-comma locale, either for one scope through DecimalCommaLocale
 * or for a whole test run through the environment, and points glibc at the build's locale folder
 * when LOCPATH is unset. Both ways accept the switch only when localeconv() then shows a comma.
 */
#include "DecimalComma.h"
#include "TestPaths.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kLocaleName = "de_DE.UTF-8";

// glibc reads LOCPATH on every setlocale: a test run without it still finds the build's locale.
void pointAtTheBuildsLocales() {
    const char* path = std::getenv("LOCPATH");
    if (!path || !*path)
        setenv("LOCPATH", testpaths::localeDir, 1);
}

} // namespace

bool processDecimalPointIsComma() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && std::strcmp(conv->decimal_point, ",") == 0;
}

DecimalCommaLocale::DecimalCommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next setlocale call.
    before_ = current ? strdup(current) : nullptr;
    pointAtTheBuildsLocales();
    made_ = std::setlocale(LC_ALL, kLocaleName) != nullptr && processDecimalPointIsComma();
}

DecimalCommaLocale::~DecimalCommaLocale() {
    // With no name saved, it falls back to "C".
    std::setlocale(LC_ALL, before_ ? before_ : "C");
    std::free(before_);
}

bool takeDecimalCommaRun(int& argc, char** argv) {
    bool run = false;
    int kept = 0;
    // argv[0] is always kept, and every later "--decimal-comma" is removed.
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--decimal-comma") == 0)
            run = true;
        else
            argv[kept++] = argv[i];
    }
    // Keeps argv ending in a null pointer after the shift.
    argv[kept] = nullptr;
    argc = kept;
    if (run) {
        setenv("LC_ALL", kLocaleName, 1);
        setenv("LANG", kLocaleName, 1);
        pointAtTheBuildsLocales();
    }
    return run;
}

bool checkDecimalCommaRun(bool run) {
    if (!run)
        return true;
    // The empty name takes the locale from the environment set earlier.
    std::setlocale(LC_ALL, "");
    if (processDecimalPointIsComma())
        return true;
    std::fprintf(stderr,
                 "This run is meant for the decimal-comma locale %s, but the process locale has no "
                 "decimal comma: the build did not make it in %s (LOCPATH=%s).\n",
                 kLocaleName, testpaths::localeDir,
                 std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "");
    return false;
}
