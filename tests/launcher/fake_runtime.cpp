// A stand-in runtime library for the launcher's tests. Its variants differ only in the defines
// they are built with; each says on standard error what the launcher made it do.
#include <cstdint>
#include <cstdio>

namespace {

[[maybe_unused]] int entry(const void* image) {
    std::fprintf(stderr, "fake runtime: entry ran with %s\n", image ? "an image" : "no image");
    return FAKE_ENTRY_RESULT;
}

// Shows whether the launcher unloaded the library before it reported its failure.
__attribute__((destructor)) void unloaded() { std::fputs("fake runtime: unloaded\n", stderr); }

} // namespace

#ifndef FAKE_NO_EXPORT
extern "C" __attribute__((visibility("default"))) void* GetNewSock(std::int32_t version) {
    std::fprintf(stderr, "fake runtime: asked for %d\n", version);
#ifdef FAKE_NULL_ENTRY
    return nullptr;
#else
    return version == 1000 ? reinterpret_cast<void*>(&entry) : nullptr;
#endif
}
#endif
