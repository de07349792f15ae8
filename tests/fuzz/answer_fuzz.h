#pragma once

// The fuzz targets of the readers of store-server answers. Each input is the body of one answer with
// status 200; it runs through the very pull, upload or sign-in code the till runs, with the network
// replaced by an answerer that returns the input at once. A crash, a hang, or stored data changed by an
// answer the reader refused (or outside the reader's own tables) ends the process with abort(), which
// libFuzzer records as a crash and the corpus test as a failure.

#include <cstddef>
#include <cstdint>

namespace selvane::fuzz {

enum class Reader {
    ReferenceLists, // statuses, payment types and discounts: each pull gets the same body
    Menu,
    DayTransactions,
    UploadAnswer,
    SignInAnswer,
};

// Sets up the process once: application object, a fresh store in a temporary folder, the answerer.
void initialise(Reader reader);
// Runs one answer body through the reader and checks what it left behind.
void runOne(Reader reader, const std::uint8_t *data, std::size_t size);

} // namespace selvane::fuzz

// Each target's source defines its reader and nothing else.
#define SELVANE_FUZZ_TARGET(reader)                                                                          \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                     \
    {                                                                                                        \
        selvane::fuzz::initialise(reader);                                                                   \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)                        \
    {                                                                                                        \
        selvane::fuzz::runOne(reader, data, size);                                                           \
        return 0;                                                                                            \
    }
