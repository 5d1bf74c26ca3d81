// The console dialogue: title line and prompt, one word, its ISBN-10, and
// again, until an exit word or the end of input.
#pragma once

#include "byte_stream.hpp"

#include <array>
#include <cstddef>

namespace folvane {

enum class dialogue_end { exit_word, end_of_input, read_failed, write_failed };

struct dialogue_outcome {
    dialogue_end end = dialogue_end::end_of_input;
    int error = 0; // the errno value of a failed read or write
};

// The place for the dialogue's input and output buffers, 128 KiB in all: too
// much for a small stack, so the caller keeps it where it likes.  What it
// holds is the dialogue's own business, made anew by each dialogue
// (dialogue.cpp, which asserts that it fits); each buffer starts on a cache
// line, where the kernel copies into it fastest (doc/speed.md).
struct dialogue_buffers {
    // Two buffers of 64 KiB, and a few cache lines for the bytes behind the
    // input and what the input keeps of them.
    static constexpr std::size_t size = std::size_t{128} * 1024 + 256;
    alignas(64) std::array<std::byte, size> bytes;
};

// Holds the whole dialogue.  Pending output is written out before every read,
// so that the prompt is visible whenever the dialogue may wait for input, and
// before it returns.  Line ends go out as the output's own.
[[nodiscard]] dialogue_outcome run_dialogue(byte_source &input, byte_sink &output,
                                            dialogue_buffers &buffers);

} // namespace folvane
