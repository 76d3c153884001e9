#include "DecimalComma.h"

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
        setenv("LOCPATH", CORVANE_TEST_LOCALE_DIR, 1);
}

} // namespace

bool processDecimalPointIsComma() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && std::strcmp(conv->decimal_point, ",") == 0;
}

DecimalCommaLocale::DecimalCommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    before_ = current ? strdup(current) : nullptr;
    pointAtTheBuildsLocales();
    made_ = std::setlocale(LC_ALL, kLocaleName) != nullptr && processDecimalPointIsComma();
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, before_ ? before_ : "C");
    std::free(before_);
}

bool checkDecimalCommaRun() {
    const char* run = std::getenv("CORVANE_DECIMAL_COMMA");
    if (!run || !*run)
        return true;
    std::setlocale(LC_ALL, "");
    if (processDecimalPointIsComma())
        return true;
    std::fprintf(stderr,
                 "This run is meant for a decimal-comma locale, but the process locale (LC_ALL=%s, "
                 "LOCPATH=%s) has no decimal comma: the build did not make %s in %s.\n",
                 std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "",
                 std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "", kLocaleName,
                 CORVANE_TEST_LOCALE_DIR);
    return false;
}
