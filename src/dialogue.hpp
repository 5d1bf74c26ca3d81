// The console dialogue: title line and prompt, one entry word, its ISBN-10,
// and again, until an exit word or the end of input.
#pragma once

#include "byte_stream.hpp"

#include <array>
#include <cstddef>

namespace folvane {

// Bytes asked of the source in one read.  On ten million nine-digit words
// from a file, 128 and 256 KiB gained nothing measurable over 64 KiB.
inline constexpr std::size_t input_buffer_size = 64 * 1024;

// Output collected before it is written, unless a read comes first.  64 KiB
// is a Linux pipe's capacity: through a pipe to cat, ten million words took
// 0.21 s with it, 0.30 s with 128 KiB and 0.35 s with 256 KiB, where a write
// blocks halfway; 16 KiB cost 15% more CPU time in system calls.
inline constexpr std::size_t output_buffer_size = 64 * 1024;

// Room behind the input for a mark that the dialogue puts there.
inline constexpr std::size_t input_end_mark_size = 16;

enum class dialogue_end { exit_word, end_of_input, read_failed, write_failed };

struct dialogue_outcome {
    dialogue_end end;
    int error = 0; // the errno value of a failed read or write
};

// The dialogue's input and output buffers, 128 KiB in all: too much for a
// small stack, so the caller keeps them where it likes.  Each starts on a
// cache line: Linux copied 100 MB into a buffer eight bytes off one in
// 0.049 s of system time, into one on it in 0.016 s.
struct dialogue_buffers {
    alignas(64) std::array<char, input_buffer_size + input_end_mark_size> input;
    alignas(64) std::array<char, output_buffer_size> output;
};

// Runs the whole dialogue.  Pending output is written out before every read,
// so that the prompt is visible whenever the dialogue may wait for input, and
// before it returns.  Line ends go out as the output's own.
dialogue_outcome run_dialogue(byte_source &input, byte_sink &output, dialogue_buffers &buffers);

} // namespace folvane
