// For the sanitizer build of the tests that detect stars through the window: SEP's own leak
// (tests/solve/LibraryLeaks.cpp) and fontconfig's caches, which Qt never releases
// (window/Surface.cpp), are left out of LeakSanitizer's report. This definition takes the
// place of the window's weak one, so it names both.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsep.so\nleak:libfontconfig.so\n"; }
