// The loop of digit words: the words of the expected shapes, the rule for
// the shapes to expect, and the order in which it enters the other loops.

#include "digit_words.hpp"

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "digit_word_loops.hpp"
#include "hand_over_other.hpp"
#include "isbn10.hpp"
#include "white_space_search.hpp"
#include "word_bounds.hpp"
#include "word_shape.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace folvane {
namespace {

// The rule for the shapes to expect, in one place.  A word of neither
// shape costs a search.  Only the second word of neither shape since the
// former last fitted one sets a shape, the third, so that lone odd words,
// as blank lines and indented ones among others, neither cost the lookup
// nor push out a shape that keeps fitting: a line of one number sets it to
// its shape, looked up, where its white space ends one line (a number
// before a blank line or an indented one, whose line feed more white space
// follows, would push out a shape of ten or thirteen digits for one odd
// word); any other shape is made byte by byte, only at the second such
// word in a row.  A word of the third, where two words of neither shape
// have come since the former last fitted one, makes the third the former,
// and the former the third: so a former that keeps fitting is kept, and
// one that fits now and then is not swapped out for one odd word, and
// files of two shapes search for neither, nor do files of three, as bodies
// among ISBN-10s and ISBN-13s.  A former whose words made two thirds of a
// pass's bytes becomes the shape at the pass's end (settle_shapes).  The
// places compared are those of one call of take_words, so that none
// outlives the read that it points into.

// The words of the former shape in one call of take_words, a third of its
// bytes, that make a pair worth setting up: a file whose lines take turns
// has hundreds, one that mixes shapes at random a few.
inline constexpr std::size_t turns_that_set_a_pair = 64;

// No count of words that a pass reaches.
inline constexpr std::size_t no_count = ~std::size_t{0};

// Whether the former has fitted no word since its words were counted, given
// their count now and then: since the last word of neither shape ended, or
// since the last that came second since the former fitted (no_count before
// the first, which no count reaches).
inline bool former_gone(std::size_t former_words, std::size_t former_words_at_misfit)
{
    return former_words == former_words_at_misfit;
}

// At the end of a pass that took the bytes taken, the shape as the loop
// left it: a former whose words made two thirds of them becomes the shape,
// the shape the former, as where the lines' length changed; one whose many
// words made a third of them took turns with the shape.  Told from the
// count of the former's words, one addition each, where tests at each such
// word of whether it followed one of its own, or one of the shape, took ten
// instructions, and a second in a row swapped the two shapes, back again at
// the next two of the shape.  Done by the pass's caller, which has its
// start at hand, where the loop would hold it in a register for nothing.
inline void settle_shapes(expected_shapes &kept, std::size_t taken)
{
    kept.took_turns = false;
    if (kept.former_words == 0)
        return; // as in files of one shape, where this is all a pass costs
    const std::size_t former_bytes = kept.former_words * kept.former.length();
    if (3 * former_bytes >= 2 * taken) {
        const word_shape shape = kept.shape;
        kept.shape = kept.former;
        kept.former = shape;
        return;
    }
    kept.took_turns = kept.former_words >= turns_that_set_a_pair && 3 * former_bytes >= taken;
}

// The second word in a row of neither shape, with its bounds, at p: sets
// the third to the word's shape, if it has one, as a line's would be set.
// Out of line, since it makes the shape byte by byte.
[[gnu::noinline]] void learn_shape(const char *p, word_bounds bounds, expected_shapes &kept)
{
    const std::optional<word_shape> learned = word_shape::of_word(p, bounds.word_end, bounds.next);
    if (learned)
        kept.third = *learned;
}

// After words that took turns: sets the pair kept to the two shapes, in
// either order, unless it holds them already.
[[gnu::noinline]] void learn_pair(const char *p, expected_shapes &kept)
{
    const chunk16 bytes = load_sixteen(p);
    const chunk16 behind = load_sixteen(p + sizeof(chunk16));
    kept.took_turns = false;
    if (kept.pair.fits(bytes, behind) || kept.turned_pair.fits(bytes, behind))
        return;
    kept.pair = shape_pair(kept.shape, kept.former);
    kept.turned_pair = shape_pair(kept.former, kept.shape);
}

// The pair kept, in the order that fits the words at p, if either does: a
// pass that ended between the two words of a pair leaves the next to start
// at the second.
[[gnu::noinline]] const shape_pair *pair_that_fits(const char *p, const expected_shapes &kept)
{
    const chunk16 bytes = load_sixteen(p);
    const chunk16 behind = load_sixteen(p + sizeof(chunk16));
    if (kept.pair.fits(bytes, behind))
        return &kept.pair;
    if (kept.turned_pair.fits(bytes, behind))
        return &kept.turned_pair;
    return nullptr;
}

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

// Puts the result of the digit word at p, of neither shape, whose sixteen
// bytes are given, if it fits the former or the third, and moves p to where
// the next word starts; false, writing nothing, if it fits neither.  Moved
// in place, as hand_over_other moves it, where a returned place cost clang
// copies of it between registers on these words' paths.
template <class Writer, class Check>
[[gnu::always_inline]] inline bool
put_word_of_other_shapes(Writer &writer, const char *&p, chunk16 bytes, word_shape &former,
                         word_shape &third, std::size_t &former_words,
                         std::size_t former_words_at_second_misfit, Check check_of)
{
    // Told by their bits, whose zero the loop holds, where their bytes'
    // test made one at every word.
    if (!word_shape::fits_all(former.fit_bits(bytes))) {
        if (!word_shape::fits_all(third.fit_bits(bytes)))
            return false;
        if (!former_gone(former_words, former_words_at_second_misfit)) {
            // Read before the put, as the former's length is not: clang
            // then ends the two paths apart, where it joined them at a
            // place of the length that it kept on the stack.
            p += third.length();
            writer.put(bytes, check_of);
            return true;
        }
        std::swap(former, third); // the third comes back as the former
    }
    writer.put(bytes, check_of);
    ++former_words;
    p += former.length();
    return true;
}

// What the rule for the shapes to expect remembers of the words of neither
// shape in one call of take_words: where the last ended, and the former's
// words counted then and where such a word last set a shape; none before
// the first.
struct misfits_seen {
    const char *after_last = nullptr;
    std::size_t former_words_at_last = no_count;
    std::size_t former_words_at_second = no_count;
};

// The rule above, at the word of neither shape at p, with its bounds and
// its first sixteen bytes, whose white space the chunk ends.
[[gnu::always_inline]] inline void learn_from_misfit(const char *p, word_bounds bounds,
                                                     chunk16 bytes, expected_shapes &kept,
                                                     misfits_seen &seen)
{
    seen.former_words_at_second = kept.former_words;
    const auto digits = static_cast<std::size_t>(bounds.word_end - p);
    const auto length = static_cast<std::size_t>(bounds.next - p);
    // The line's shape is looked up again where it is kept, rather than
    // kept from the test, which g++ would copy to the stack.
    if (word_shape::of_line(digits, length).fits(bytes)) {
        kept.third = word_shape::of_line(digits, length);
    } else if (p == seen.after_last) {
        learn_shape(p, bounds, kept);
    }
}

// Puts the result of the digit word at p, of none of the three shapes,
// whose sixteen bytes are given, finding its end from its white space, and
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
    seen.after_last = bounds.next;
    seen.former_words_at_last = kept.former_words;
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
