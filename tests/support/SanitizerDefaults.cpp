// The sanitizers' default options for the test programs and, in a sanitizer build, for the
// program itself, which the process tests start: built in so that a sanitizer build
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
// QPdfView grabs are never freed, whatever their owner does. libdbus: on a window system Qt
// opens the session bus on a thread of its own, which is still running at exit, so the library's
// buffers for it are never freed.
const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n"
           "leak:QScroller::grabGesture\n"
           "leak:libdbus-1.so\n";
}
}
#endif
