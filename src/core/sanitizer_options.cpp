// Linked into the sanitizer build of tragora.  A sanitizer report ends the
// process with status 1 by default, which is tragora's status for a complete
// run: a report must end with a status that no run can give.
extern "C" const char *__asan_default_options()
{
    return "exitcode=86:detect_leaks=1";
}

extern "C" const char *__ubsan_default_options()
{
    return "exitcode=87:halt_on_error=1:print_stacktrace=1";
}
