// The loop of digit words: the words of the expected shapes, where the
// rule for the shapes to expect is applied, and the order in which it
// enters the other loops.

#include "digit_words.hpp"

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "digit_word_loops.hpp"
#include "hand_over_other.hpp"
#include "isbn10.hpp"
#include "shape_rule.hpp"
#include "white_space_search.hpp"
#include "word_bounds.hpp"
#include "word_shape.hpp"

#include <array>
#include <cstring>

namespace folvane {
namespace {

// Puts the results of the words from p on, and of the one whose sixteen
// bytes are given, while they fit the shape and the slots have room:
// returns where the first other word starts, its sixteen bytes in bytes and
// the bits of the shape's test of them in fit.  check_of holds its
// constants from before the loop of digit words, which enters this one at
// every word of another shape.
template <class Writer, class Check>
[[gnu::always_inline]] inline const char *
put_words_of_shape(Writer &writer, const char *p, chunk16 &bytes, std::uint32_t &fit,
                   const word_shape &shape, Check check_of)
{
    do {
        writer.put(bytes, check_of);
        p += shape.length();
        bytes = load_sixteen(p);
        fit = shape.fit_bits(bytes);
    } while (word_shape::fits_all(fit) && writer.has_room());
    return p;
}

// Puts the result of the misfit at p, a digit word of none of the three
// shapes, whose sixteen bytes are given, finding its end from its white space, and
// moves p to the next word; false, writing nothing, where that end has not
// been read.
template <class Writer, class Check, class White_bits>
[[gnu::always_inline]] inline bool
put_misfit(Writer &writer, const char *&p, chunk16 bytes, marked_end input, expected_shapes &kept,
           misfits_seen &seen, Check check_of, White_bits white_bits)
{
    word_bounds bounds = word_in_chunk(p, white_bits(bytes));
    if (bounds.next == nullptr) {
        bounds = digit_word_beyond_chunk(p, bytes, input, kept.long_word_length);
        if (bounds.next == nullptr)
            return false;
    } else if (former_gone(kept.former_words, seen.former_words_at_last)) {
        learn_from_misfit(p, bounds, bytes, kept, seen);
    }
    seen.remember(bounds.next, kept.former_words);
    // From the bytes loaded at the word's start, kept across the rare calls
    // above, where a load of them again here took clang's loop values out
    // of their registers on every such word.
    writer.put(bytes, check_of);
    p = bounds.next;
    return true;
}

// Puts the results of the words from p on into the slots while they are
// digit words and the slots have room; returns where it stopped.  A word's
// first sixteen bytes are loaded once, before any output is written, so that
// they need not be loaded again after it.  Out of line, with the shape and
// the slot writer in locals where no output can overwrite them, the loop holds its
// values in registers, which g++ otherwise makes again for every word.  The
// former and the third, tested only at words that do not fit the shape, are
// read where they are kept, as operands of their tests, which leaves clang
// registers for the loop's constants that it spilled around the general path.
template <class Writer>
[[gnu::noinline]] const char *take_words(const Writer given, const char *p, marked_end input,
                                         expected_shapes &kept, output_block &output,
                                         other_words &others)
{
    Writer writer = given; // which clang keeps in registers, where it keeps a parameter in memory
    word_shape shape = kept.shape;
    word_shape &former = kept.former;
    word_shape &third = kept.third;
    misfits_seen seen;
    // Kept where the shapes are, not in a local, which clang would give the
    // register that the inner loop keeps its table of check characters in.
    std::size_t &former_words = kept.former_words;
    former_words = 0;
    const auto check_of = check_of_digits_and_weights_held(others.checks().digit_checks());
    const auto white_bits = white_space_bits_held();
    for (chunk16 bytes = load_sixteen(p); writer.has_room(); bytes = load_sixteen(p)) {
        std::uint32_t fit = shape.fit_bits(bytes);
        if (word_shape::fits_all(fit)) [[likely]] {
            p = put_words_of_shape(writer, p, bytes, fit, shape, check_of);
            if (!writer.has_room())
                break;
        }
        // Most words of neither shape are of other kinds, which the shape's
        // bits tell from the former's at once.
        if (!word_shape::begins_with_nine_digits(fit)) {
            if (!hand_over_other(writer, p, bytes, others, white_bits))
                break;
            continue;
        }
        // Nested, and marked unlikely: with a continue past the put here, g++
        // counted more.
        if (!put_word_of_other_shapes(writer, p, bytes, former, third, former_words,
                                      seen.former_words_at_second, check_of)) [[unlikely]] {
            if (!put_misfit(writer, p, bytes, input, kept, seen, check_of, white_bits))
                break;
        }
    }
    writer.hand_back(output);
    kept.shape = shape;
    return p;
}

} // namespace

// Words of the expected shape and others, then words whose white space goes
// on past their sixteen bytes, which the first loop leaves to the second, by
// turns as long as either gets on.
const char *digit_words::take_words_from(const char *p, marked_end input, output_block &output,
                                         other_words &others)
{
    for (;;) {
        if (shapes_.took_turns)
            learn_pair(p, shapes_);
        if (shapes_.pair.fits_any()) {
            if (const shape_pair *const order = pair_that_fits(p, shapes_))
                output.write_results(
                    [&](auto writer) { p = take_pairs(writer, p, *order, output); });
        }
        if (shapes_.long_word_length != 0)
            output.write_results([&](auto writer) {
                p = take_long_digit_words(writer, p, shapes_.long_word_length, input, output);
            });
        output.write_results([&](auto writer) {
            const char *const start = p;
            p = take_words(writer, p, input, shapes_, output, others);
            settle_shapes(shapes_, static_cast<std::size_t>(p - start));
        });
        // Most often at a word for the general path, which the last byte of
        // its sixteen tells from these.
        if (!is_white_space(p[sizeof(chunk16) - 1]) ||
            !is_nine_digits_then_white_space(load_sixteen(p)))
            return p;
        const char *const before = p;
        output.write_results(
            [&](auto writer) { p = take_words_before_long_white_space(writer, p, input, output); });
        if (p == before)
            return p; // no room
    }
}

void digit_words::put_digit_result(isbn10_body body, output_block &output)
{
    std::array<char, sizeof(chunk16)> bytes{};
    std::memcpy(bytes.data(), body.data(), body.size());
    const chunk16 first_sixteen = load_sixteen(bytes.data());
    output.put_digit_result(first_sixteen, check_of_digits(first_sixteen, body.data()));
}

} // namespace folvane
