// Linked into the programs that draw charts when they are built with the
// sanitizers: fontconfig, which cairo asks for its fonts, keeps what it has
// read for the life of the process, and LeakSanitizer would take that for a
// leak of the program's own.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Nothing said of it on standard error, which is the program's own.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
