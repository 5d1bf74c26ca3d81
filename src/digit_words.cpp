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
// shape costs a search.  A line of one number, the second word of neither
// shape since the former last fitted one, sets the former to its shape,
// looked up, and the former before it becomes the third; any other such
// line sets the third: so files of two shapes search for neither, nor do
// files of three, as bodies among ISBN-10s and ISBN-13s, and a former that
// keeps fitting is not lost to one word of a third.  A word of the third
// shape where a line would have set the former makes the third the former,
// and the former the third.  Any other shape is made byte by byte, and the
// second such word in a row sets it as the shape, the shape before it kept
// as the former.  The second word in a row of the former makes it the
// shape.  The places compared are those of one call of take_words, so that
// none outlives the read that it points into.

// A word of the former shape, from word to next, where the last such word
// ended at after_former (null before the first): whether it was one word of
// the shape behind that one, as where lines take turns between the two.
// The distance is taken as numbers, so that it needs no test of null: from
// null, or from the word itself, it is no shape's length.  A distance of
// none, a second such word in a row, swaps the shapes: one subtraction for
// both tests, where a comparison of the places took one more, and a load.
// The swap, rare, is marked so, which spares clang copies of both shapes on
// every such word.
inline bool took_former(const char *word, const char *next, const char *&after_former,
                        word_shape &shape, word_shape &former)
{
    const std::uintptr_t distance =
        reinterpret_cast<std::uintptr_t>(word) - reinterpret_cast<std::uintptr_t>(after_former);
    if (distance == 0) [[unlikely]]
        std::swap(shape, former);
    after_former = next;
    return distance == shape.length();
}

// Whether a word of neither shape is the second since the former last
// fitted one, given where the last such word ended and where the last of
// the former did, each null before the first.
inline bool former_gone(const char *after_misfit, const char *after_former)
{
    return after_misfit != nullptr && after_misfit >= after_former;
}

// The second word in a row of neither shape, with its bounds, at p: sets
// the shapes kept to the word's, if it has one, and shape as the former;
// false if it has none.  It writes where the shapes are kept between calls, and is
// given the shape by value, so that the loop has no local whose address is
// taken, which would give it a stack guard to check; the loop reads the
// shape back from there.
[[gnu::noinline]] bool learn_shape(const char *p, word_bounds bounds, word_shape shape,
                                   expected_shapes &kept)
{
    const std::optional<word_shape> learned = word_shape::of_word(p, bounds.word_end, bounds.next);
    if (learned) {
        kept.shape = *learned;
        kept.former = shape;
    }
    return learned.has_value();
}

// The words of the former shape, each between two of the shape, in one
// call of take_words, that make a pair worth setting up: a file whose lines
// take turns has hundreds, one that mixes shapes at random a few.
inline constexpr std::size_t turns_that_set_a_pair = 64;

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
// bytes are given, if it fits the former or the third, and returns where
// the next word starts; null, writing nothing, if it fits neither.
template <class Writer, class Check>
[[gnu::always_inline]] inline const char *
put_word_of_other_shapes(Writer &writer, const char *p, chunk16 bytes, word_shape &shape,
                         word_shape &former, word_shape &third, const char *after_misfit,
                         const char *&after_former, std::size_t &turns, Check check_of)
{
    bool of_former = former.fits(bytes);
    if (!of_former && third.fits(bytes)) {
        if (!former_gone(after_misfit, after_former)) {
            writer.put(bytes, check_of);
            return p + third.length();
        }
        std::swap(former, third); // the third comes back as the former
        of_former = true;
    }
    if (!of_former)
        return nullptr;
    writer.put(bytes, check_of);
    const char *const next = p + former.length();
    // The pair's loop takes files that take turns between the two.
    turns += took_former(p, next, after_former, shape, former) ? 1U : 0U;
    return next;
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
    // Where the last word of neither shape ended, and the last of the former.
    const char *after_misfit = nullptr;
    const char *after_former = nullptr;
    // Kept where the shapes are, not in a local, which clang would give the
    // register that the inner loop keeps its table of check characters in.
    std::size_t &turns = kept.turns;
    turns = 0;
    const auto check_of = check_of_digits_and_weights_held();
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
            if (!hand_over_other(writer, p, bytes, others))
                break;
            continue;
        }
        if (const char *const next =
                put_word_of_other_shapes(writer, p, bytes, shape, former, third, after_misfit,
                                         after_former, turns, check_of)) {
            p = next;
            continue;
        }
        word_bounds bounds = word_in_chunk(p, white_space_bits(bytes));
        if (bounds.next == nullptr) {
            bounds = digit_word_beyond_chunk(p, bytes, input, kept.long_word_length);
            if (bounds.next == nullptr)
                break;
        } else {
            // The rule above.
            const auto digits = static_cast<std::size_t>(bounds.word_end - p);
            const auto length = static_cast<std::size_t>(bounds.next - p);
            // The line's shape is looked up again where it is kept, rather
            // than kept from the test, which g++ would copy to the stack.
            if (word_shape::of_line(digits, length).fits(bytes)) {
                if (!former_gone(after_misfit, after_former)) {
                    third = word_shape::of_line(digits, length);
                } else {
                    third = former;
                    former = word_shape::of_line(digits, length);
                }
            } else if (p == after_misfit && learn_shape(p, bounds, shape, kept)) {
                shape = kept.shape;
            }
        }
        after_misfit = bounds.next;
        // Loaded again, which costs nothing where no call came between,
        // rather than kept across a call, which costs clang a spill.
        writer.put(load_sixteen(p), check_of);
        p = bounds.next;
    }
    writer.hand_back(output);
    kept.shape = shape;
    kept.took_turns = turns >= turns_that_set_a_pair;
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
        output.write_results(
            [&](auto writer) { p = take_words(writer, p, input, shapes_, output, others); });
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
