// The console dialogue: title line and prompt, one entry word, its ISBN-10,
// and again, until an exit word or the end of input.
#pragma once

#include "byte_stream.hpp"
#include "marked_input.hpp"
#include "output_block.hpp"

namespace folvane {

enum class dialogue_end { exit_word, end_of_input, read_failed, write_failed };

struct dialogue_outcome {
    dialogue_end end = dialogue_end::end_of_input;
    int error = 0; // the errno value of a failed read or write
};

// The dialogue's input and output buffers, 128 KiB in all: too much for a
// small stack, so the caller keeps them where it likes.  Each starts on a
// cache line, where the kernel copies into it fastest (doc/speed.md).
struct dialogue_buffers {
    marked_input input;
    alignas(64) output_buffer output{};
};

// Runs the whole dialogue.  Pending output is written out before every read,
// so that the prompt is visible whenever the dialogue may wait for input, and
// before it returns.  Line ends go out as the output's own.
[[nodiscard]] dialogue_outcome run_dialogue(byte_source &input, byte_sink &output,
                                            dialogue_buffers &buffers);

} // namespace folvane
