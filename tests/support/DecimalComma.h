#pragma once

// The decimal-comma locale the build makes (de_DE.UTF-8, in a folder of the build, so that a
// machine without it still has it): number text must read and write the same under it as
// under "C".

// Sets the process locale to the decimal-comma one for its lifetime, as the windowing system
// does from the environment and a platform or dialog plug-in may do again at any time; the
// locale before it comes back afterwards. made() is false when the locale could not be set,
// which a test must take as a failure: under "C" it would pass without trying anything.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool made() const { return made_; }

private:
    char* before_ = nullptr;
    bool made_ = false;
};

// True when the process's decimal point is ",".
bool processDecimalPointIsComma();

// For the test mains. A run given "--decimal-comma" (taken out of the arguments) is one of the
// decimal-comma runs: before the application object, which sets the process locale from the
// environment as on an operator's machine, the environment names that locale.
bool takeDecimalCommaRun(int& argc, char** argv);
// Right after the application object: in a decimal-comma run, sets the process locale from the
// environment once more, as a plug-in may, and returns false with a message when that locale has
// no decimal comma (it was not made or not found), so the run fails rather than passing under
// "C".
bool checkDecimalCommaRun(bool run);
