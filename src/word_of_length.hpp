// The test of a word longer than a chunk for a length given, with one byte
// of white space behind it and the next word's start behind that: the least
// of the word's bytes, and the flags of the sixteen at its end.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"

#include <cstddef>

namespace folvane {

// Whether the length bytes at p hold no white space, the byte behind them
// is white space and the one behind that is not, byte by byte: the plain
// twin of the test below, which leaves it the words that hold a byte at or
// below the space.
[[gnu::noinline]] inline bool is_word_of_length_bytewise(const char *p, std::size_t length)
{
    for (std::size_t at = 0; at < length; ++at)
        if (is_white_space(p[at]))
            return false;
    return is_white_space(p[length]) && !is_white_space(p[length + 1]);
}

// The white space flags of the sixteen bytes that end two bytes behind a
// word of the length tested: its last fourteen bytes, the white byte behind
// it, and the next word's first.
inline constexpr chunk16 flags_of_word_end = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0};

// The same, given the first sixteen bytes at p, where length is at least
// sixteen and the two bytes behind the word may be read.  No white space
// lies above the space, so that the least of the word's bytes before its
// last fourteen, if above it, tells that none of them is white space: one
// instruction a chunk, where their flags take four.  Their chunks go back
// two to a turn from the one that ends where the last fourteen begin, the
// last of them overlapping the first sixteen as the length needs.  The
// sixteen bytes at the word's end are tested for their flags in the same
// test.  A word whose end fits but whose least byte does not is left to the
// plain twin.
[[gnu::always_inline]] inline bool is_word_of_length(const char *p, chunk16 first_sixteen,
                                                     std::size_t length)
{
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    constexpr std::ptrdiff_t end_size = size - 2;
    const chunk16 end_misfit =
        white_space_flags(load_sixteen(p + length - end_size)) ^ flags_of_word_end;
    chunk16 least = first_sixteen;
    auto at = static_cast<std::ptrdiff_t>(length) - end_size - size;
    for (; at > size; at -= 2 * size)
        least =
            lesser_bytes(least, lesser_bytes(load_sixteen(p + at), load_sixteen(p + at - size)));
    if (at > 0)
        least = lesser_bytes(least, load_sixteen(p + at));
    if (!any_flag_set(end_misfit | at_most_space_flags(least))) [[likely]]
        return true;
    return !any_flag_set(end_misfit) && is_word_of_length_bytewise(p, length);
}

} // namespace folvane
