// The step of the loop of digit words for a word of another kind: its
// bounds from the white space of the 32 bytes at its start, and its hand-over
// to the general path, whose result the loop writes where it goes on.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "other_words.hpp"
#include "output_block.hpp"
#include "word_bounds.hpp"

#include <cstdint>

namespace folvane {

// Local to digit_words.cpp, the one file that includes this, as
// word_bounds.hpp is.
namespace {

// The loop's place p moved to next, as a place made anew where each of the
// general path's writers ends, hidden from the compilers.  Moved once
// behind the take, where the writers' ways meet, p took next's own value,
// which the loop holds across the writer beside the word's place: clang,
// which joins the values of the loop's last block, the room's test, only
// after those that come into it from further, then gave the place that the
// loop carries back to its start next's register rather than the loop's
// own, copied the one into the other at every turn, and copied the place
// back first on the former's and the third's ways.  Made at each writer's
// end, the place carried back is the loop's own, and only a general result
// copies next into it.
[[gnu::always_inline]] inline void move_place_hidden(const char *&p, const char *next)
{
    p = next;
    __asm__("" : "+r"(p));
}

// Behind other text, where the slots are given up, hands the word at p,
// whose first sixteen bytes are given, to the general path when it lies
// whole among its 32 bytes, and moves p to the next word as its writer
// ends; false when the loop must stop before it, as before an exit word, a
// word whose end has not been read, or the input's end.  The other writers
// stop before any such word, which the dialogue puts, giving the slots up.
template <class Writer, class White_bits>
[[gnu::always_inline]] inline bool hand_over_other(Writer &writer, const char *&p, chunk16 bytes,
                                                   other_words &others, White_bits white_space_bits)
{
    if constexpr (Writer::goes_on_after_text) {
        const white_space_behind_word other =
            white_space_of_word_in_two_chunks(p, bytes, white_space_bits);
        // Marked unlikely, so that g++ lays out the words that are taken
        // with no jump back to where the two chunks' ways meet.
        if (other.after_white == 0) [[unlikely]]
            return false;
        const std::size_t length = first_set_bit_at(other.white);
        const char *const next = p + first_set_bit_at(other.after_white);
        return others.take(p, length, [&](auto write) {
            writer.put_text(write);
            move_place_hidden(p, next);
        });
    } else {
        return false;
    }
}

} // namespace

} // namespace folvane
