// Leak checking for programs that load the media framework. GLib keeps the table of its
// interned strings for the whole process and, by design, lets the first table go when it grows
// (the framework interns thousands of names); that table is made by GLib's library constructor.
// The suppression names only allocations made while libraries are loaded, so it needs the full
// stack of each allocation: GLib is built without frame pointers, and the fast unwinder stops
// inside it.
#define ZORBEL_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

ZORBEL_SANITIZER_HOOK const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
ZORBEL_SANITIZER_HOOK const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
