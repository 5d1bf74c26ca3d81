// The loops of digit words that the loop of words of the expected shapes
// leaves to others: words before blank lines, lines by turns two at a time,
// and long digit words of one length.  Each is out of line, with its values
// in registers, so that the loop of words of the expected shapes need not
// keep them.  And the check character that every loop gives the slots.
#pragma once

#include "chunk.hpp"
#include "isbn10.hpp"
#include "long_shapes.hpp"
#include "marked_input.hpp"
#include "output_block.hpp"
#include "white_space_search.hpp"
#include "word_bounds.hpp"
#include "word_shape.hpp"

#include <cstddef>
#include <cstdint>

namespace folvane {

// The check character of a digit word, given its first sixteen bytes and
// where its digits lie: a lambda, not a function, since g++ makes a call
// through a function's pointer direct only after it has laid out the loop,
// which then spends half an instruction more a word.  Inline rather than
// local, as the loops below are: g++ then spends 0.12 instructions a word
// fewer on the mix and 0.32 on pasted lines, though 0.18 more on lines by
// turns, and clang 0.32 more there.
inline constexpr auto check_of_digits = [](chunk16 first_sixteen, const char *digits) {
    return isbn10_digit_check_character(first_eight_in_text_order(first_sixteen),
                                        digits[isbn10_body_size - 1]);
};

// Local to digit_words.cpp, as the word bounds are.
namespace {

// Puts the results of the words from p on while they are nine digits whose
// white space goes on past their sixteen bytes, as in front of blank lines,
// and the slots have room; returns where it stopped.  A word whose 32 bytes
// have the shape of the last, nine digits and as many bytes of white space
// from tab to carriage return, then the next word's start, needs no search;
// any other is followed by a skip from the seventeenth byte, which sets the
// shape when the next word starts within the 32 bytes.  A loop of its own,
// out of line, so that the loop of other words need not keep its constants
// in registers.
template <class Writer>
[[gnu::noinline]] const char *take_words_before_long_white_space(const Writer given, const char *p,
                                                                 marked_end input,
                                                                 output_block &output)
{
    constexpr std::size_t size = sizeof(chunk16);
    Writer writer = given;
    // The shape expected, once a word has set one (length is then not 0).
    std::size_t length = 0;
    white_space_behind_chunk behind(0);
    for (chunk16 bytes = load_sixteen(p); writer.has_room(); bytes = load_sixteen(p)) {
        // An inner loop of its own, which keeps the ranges in registers
        // that the skip's call would take.
        if (length != 0) {
            while (behind.fits(bytes, load_sixteen(p + size))) {
                writer.put(bytes, check_of_digits);
                p += length;
                bytes = load_sixteen(p);
                if (!writer.has_room()) {
                    writer.hand_back(output);
                    return p;
                }
            }
        }
        if (!is_nine_digits_then_white_space(bytes))
            break;
        writer.put(bytes, check_of_digits);
        const char *const next = skip_white_space(p + size, input);
        length = next - p < static_cast<std::ptrdiff_t>(2 * size)
                     ? static_cast<std::size_t>(next - p)
                     : 0;
        if (length != 0)
            behind = white_space_behind_chunk(length - size);
        p = next;
    }
    writer.hand_back(output);
    return p;
}

// Puts the results of the words from p on, two at a time, while they are
// the pair's and the slots have room; returns where it stopped.
template <class Writer>
[[gnu::noinline]] const char *take_pairs(const Writer given, const char *p,
                                         const shape_pair given_pair, output_block &output)
{
    Writer writer = given;
    const shape_pair pair = given_pair;
    for (chunk16 bytes = load_sixteen(p);
         writer.has_room() && pair.fits(bytes, load_sixteen(p + sizeof(chunk16)));
         bytes = load_sixteen(p)) {
        writer.put(bytes, check_of_digits);
        if (!writer.has_room()) {
            p += pair.first_length();
            break;
        }
        writer.put(load_sixteen(p + pair.first_length()), check_of_digits);
        p += pair.length();
    }
    writer.hand_back(output);
    return p;
}

// Puts the results of the words from p on while they are digit words of
// length bytes, more than a chunk, each followed by one byte of white space,
// and the slots have room; returns where it stopped.  The words of a file of
// long digit words of one length, tested for it with no search.
template <class Writer>
[[gnu::noinline]] const char *take_long_digit_words(const Writer given, const char *p,
                                                    std::size_t length, marked_end input,
                                                    output_block &output)
{
    Writer writer = given;
    // A word of the length that starts before this place ends before the
    // input's end, so that the read holds the byte behind it: one comparison
    // a word, where the room left to the end took a subtraction and a move
    // besides.  A number, not a pointer, since it may lie before the read.
    const auto end = reinterpret_cast<std::uintptr_t>(input.get());
    const std::uintptr_t end_of_starts = end > length ? end - length : 0;
    if (length >= sizeof(chunk16)) {
        for (chunk16 bytes = load_sixteen(p); writer.has_room() && begins_with_nine_digits(bytes) &&
                                              reinterpret_cast<std::uintptr_t>(p) < end_of_starts &&
                                              is_word_of_length(p, bytes, length);
             bytes = load_sixteen(p)) {
            writer.put(bytes, check_of_digits);
            p += length + 1;
        }
    }
    writer.hand_back(output);
    return p;
}

} // namespace

} // namespace folvane
