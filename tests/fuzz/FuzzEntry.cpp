// The libFuzzer entry of a drive fuzz target: FUZZ_ENTRY names the target's function, which the
// ordinary build's replay test calls as well.
#include <cstddef>
#include <cstdint>

int FUZZ_ENTRY(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FUZZ_ENTRY(data, size);
}
