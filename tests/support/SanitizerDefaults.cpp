// The sanitizers' default options for the test programs, built in so that a sanitizer build
// (CORVANE_SANITIZE) needs no environment. An ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS set by
// hand still overrides them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#endif

#ifdef CORVANE_ADDRESS_SANITIZER
extern "C" {
const char* __asan_default_options() {
    return "detect_stack_use_after_return=1";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
// Qt's own: the PDF module's loader (its thread and pdfium's state) and the kinetic scroller
// QPdfView grabs are never freed, whatever their owner does.
const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n"
           "leak:QScroller::grabGesture\n";
}
}
#endif
