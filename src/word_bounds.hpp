// Where a word ends and the next one starts, found among the bytes that the
// loop of digit words has loaded at the word's start, or searched beyond
// them: for digit words, for words of other kinds, and for long digit words
// of the last one's length.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "isbn10.hpp"
#include "marked_input.hpp"
#include "white_space_search.hpp"
#include "word_of_length.hpp"
#include "word_shape.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace folvane {

// Local to digit_words.cpp, the one file that includes this, itself and
// through digit_word_loops.hpp, hand_over_other.hpp and shape_rule.hpp: a function of its own
// there, with none of its calls seen from elsewhere, is one whose calls the compilers may change,
// which the out-of-line ones here need (with the linkage of an inline function, a digit word of 100
// bytes cost g++ 5% more instructions a byte; with that one alone static, pasted lines still cost
// 0.13 more a word and the mix 0.05 fewer).
namespace {

// Where a word ends and the next one starts.
struct word_bounds {
    const char *word_end = nullptr;
    const char *next = nullptr;
};

// Whether the word at p, which begins with nine digits, is length bytes long
// and followed by one byte of white space, where length is at least
// sixteen: false where the read does not hold the byte behind the word.  Its
// end is tested first, so that a word shorter than the last, whose length
// may be thousands of bytes, is not tested byte for byte as far as the
// last one's end.  Out of line, for the loop of digit words, which meets few
// such words.
[[gnu::noinline]] bool is_digit_word_of_length(const char *p, std::size_t length, marked_end input)
{
    if (length < sizeof(chunk16) || input.get() - p <= static_cast<std::ptrdiff_t>(length) ||
        !is_white_space(p[length]))
        return false;
    return is_word_of_length(p, load_sixteen(p), length);
}

// The bounds of a word at p, of any kind, whose end and the next word's
// start both lie among the sixteen bytes at p, given their white space's
// bits; none otherwise.  One classification of the chunk gives every word's
// bounds this way, whatever its kind.  The bits are taken as 32, of which
// the first clear one behind the white space is the same as among sixteen
// where it lies among them, so that no bits are widened.
inline word_bounds word_in_chunk(const char *p, std::uint32_t white)
{
    constexpr std::uint32_t chunk_bits = (1U << sizeof(chunk16)) - 1;
    const std::uint32_t after_white = first_clear_behind_first_set(white);
    if ((after_white & chunk_bits) == 0)
        return {};
    return {p + first_set_bit_at(white), p + first_set_bit_at(after_white)};
}

// The bounds of the word at p, which begins with nine digits, if its end
// has been read, given its first sixteen bytes, among which word_in_chunk
// found none; none otherwise.  Either the white space goes on from the
// sixteenth byte, all of it read, or the word goes on beyond the chunk, and
// is first tested for the length of the last such word, long_length, which
// a search sets.  Out of line, as few words need it, so that the loop need not keep
// the registers that the searches take.
[[gnu::noinline]] word_bounds digit_word_beyond_chunk(const char *p, chunk16 bytes,
                                                      marked_end input, std::size_t &long_length)
{
    // With nine digits first, the word ends among the last eight bytes.
    const std::uint64_t white = last_eight_in_text_order(white_space_flags(bytes));
    if (white == nine_digits_then_white_flags)
        return {}; // for the loop of such words
    if (white != 0)
        return {p + 8 + first_set_byte_at(white), skip_white_space(p + sizeof(chunk16), input)};
    if (is_digit_word_of_length(p, long_length, input))
        return {p + long_length, p + long_length + 1};
    const char *word_end = find_white_space(p + isbn10_body_size, input);
    if (word_end == input.get())
        return {};
    long_length = static_cast<std::size_t>(word_end - p);
    return {word_end, skip_white_space(word_end + 1, input)};
}

// The white space bits of a word of any kind and of the bytes behind it,
// and those bits' first_clear_behind_first_set, from which the word's
// length and the next word's start come; after_white is 0 where the word or
// its white space goes on beyond the bytes tested.
struct white_space_behind_word {
    std::uint32_t white = 0;
    std::uint32_t after_white = 0;
};

// Those of a word at p among the 32 bytes at p, whose first sixteen are
// given, told by white_space_bits, as the loop holds it: among the
// sixteen, which hold most such words, or else with the second chunk's
// bits, as for a hyphenated ISBN-13 of 17 bytes.  The bits
// are counted where the two ways meet, once, not in each, and the length is
// the count itself, where the place of the word's end made it a
// subtraction: lines as users paste them 51.191 to 50.744 with g++.  The
// second chunk is marked unlikely, which both compilers lay out better for
// the words of one chunk (50.744 / 51.018 to 50.628 / 50.954).
template <class White_bits>
inline white_space_behind_word white_space_of_word_in_two_chunks(const char *p, chunk16 bytes,
                                                                 White_bits white_space_bits)
{
    constexpr std::uint32_t chunk_bits = (1U << sizeof(chunk16)) - 1;
    std::uint32_t white = white_space_bits(bytes);
    std::uint32_t after_white = first_clear_behind_first_set(white);
    if ((after_white & chunk_bits) == 0) [[unlikely]] {
        white |= white_space_bits(load_sixteen(p + sizeof(chunk16))) << 16;
        after_white = first_clear_behind_first_set(white);
    }
    return {white, after_white};
}

} // namespace

} // namespace folvane
