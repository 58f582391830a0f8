// Sanitizer defaults for the test programs that drive Mesa (app and render tests; debug builds
// with AddressSanitizer).
//
// Mesa's drivers keep thread-local state in libraries loaded at run time. With the sanitizer
// tracking every dynamic TLS block through __tls_get_addr, the leak check at exit sometimes meets a
// record it cannot read ("Tracer caught signal 11") and fails a process whose tests all passed; it
// depends on memory layout, so it comes and goes with the environment. Without that tracking the
// leak check still scans stacks, static TLS and the heap.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
