// For the sanitizer build: SEP 1.2.1's sep_extract allocates its catalogue's flux and
// cflux arrays twice and frees one of each (its upstream issue, a few bytes per star per
// call); LeakSanitizer is told to leave SEP's own allocations out of its report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsep.so\n"; }
