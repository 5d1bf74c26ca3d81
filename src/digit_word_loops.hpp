// The loops of digit words that the loop of words of the expected shapes
// leaves to others: words before blank lines, lines by turns two at a time,
// and long digit words of one length.  Each is out of line, with its values
// in registers, so that the loop of words of the expected shapes need not
// keep them.
#pragma once

#include "chunk.hpp"
#include "digit_check.hpp"
#include "long_shapes.hpp"
#include "marked_input.hpp"
#include "output_block.hpp"
#include "white_space_search.hpp"
#include "word_bounds.hpp"
#include "word_shape.hpp"

#include <cstddef>
#include <cstdint>

namespace folvane {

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
            const auto check_of = check_of_digits_held();
            while (behind.fits(bytes, load_sixteen(p + size))) {
                writer.put(bytes, check_of);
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
// the pair's and the slots have room; returns where it stopped.  The room
// is tested once a pair.
template <class Writer>
[[gnu::noinline]] const char *take_pairs(const Writer given, const char *p,
                                         const shape_pair given_pair, output_block &output)
{
    Writer writer = given;
    const shape_pair pair = given_pair;
    const auto check_of = check_of_digits_and_weights_held();
    chunk16 bytes = load_sixteen(p);
    for (; writer.has_room_for_two() && pair.fits(bytes, load_sixteen(p + sizeof(chunk16)));
         bytes = load_sixteen(p)) {
        writer.put(bytes, check_of);
        writer.put(load_sixteen(p + pair.first_length()), check_of);
        p += pair.length();
    }
    // The last slot takes the first word of a pair, which the pair's test
    // of both words' 32 bytes shows to be a word of the first shape.
    if (writer.has_room() && pair.fits(bytes, load_sixteen(p + sizeof(chunk16)))) {
        writer.put(bytes, check_of);
        p += pair.first_length();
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
