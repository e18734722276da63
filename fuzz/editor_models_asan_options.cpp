// AddressSanitizer's defaults for the editor-models harness; ASAN_OPTIONS still overrides them.
//
// AddressSanitizer keeps the stack of every allocation and free, for its reports, in a table that
// is never emptied, and finds those stacks by following frame pointers. Debian's libxml2, Qt and
// libstdc++ are built without frame pointers, so from the third frame on the walk reads whatever
// words their code left on the stack: nearly every stack it records is new. Filling the grids
// from a result with hundreds of guides recorded about five new stacks per input (800,000 after
// 150,000 inputs); after four million inputs the table held most of the harness's 930 MB and each
// input ran three times slower than in a fresh process on the same corpus. Two frames (the
// allocating function and its caller, both real) keep the table at a few hundred stacks.
//
// A crash is reported with its own full stack either way; to see the whole allocation and free
// stacks of a saved input, replay it with
//   ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0 build-fuzz/fuzz/fuzz_editor_models crash-…
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}
