// The rule for the shapes that the loop of digit words expects, in one
// place: which word sets the third, when the former and the third change
// places, what a pass's end makes of the former, and the pair of shapes
// that take turns.
#pragma once

#include "chunk.hpp"
#include "digit_words.hpp"
#include "long_shapes.hpp"
#include "word_bounds.hpp"
#include "word_shape.hpp"

#include <cstddef>
#include <optional>
#include <utility>

namespace folvane {

// Local to digit_words.cpp, the one file that includes this, as
// word_bounds.hpp is.
namespace {

// The rule.  A word of neither shape costs a search.  Only the second word
// of neither shape since the former last fitted one sets a shape, the
// third, so that lone odd words, as blank lines and indented ones among
// others, neither cost the lookup nor push out a shape that keeps fitting:
// a line of one number sets it to its shape, looked up (not the first of
// two numbers on a line, whose white space ends in a space, which fits no
// line); any other shape is made byte by byte, only at the second such word
// in a row.  A word of the third, where two words of neither shape have
// come since the former last fitted one, makes the third the former, and
// the former the third: so a former that keeps fitting is kept, and one
// that fits now and then is not swapped out for one odd word, and files of
// two shapes search for neither, nor do files of three, as bodies among
// ISBN-10s and ISBN-13s.  A former whose words made two thirds of a pass's
// bytes becomes the shape at the pass's end (settle_shapes).  The places
// compared are those of one call of take_words, so that none outlives the
// read that it points into.

// The words of the former shape in one call of take_words, a third of its
// bytes, that make a pair worth setting up: a file whose lines take turns
// has hundreds, one that mixes shapes at random a few.
inline constexpr std::size_t turns_that_set_a_pair = 64;

// No count of words that a pass reaches.
inline constexpr std::size_t no_count = ~std::size_t{0};

// Whether the former has fitted no word since its words were counted, given
// their count now and then: since the last misfit ended, or since the last
// that came second since the former fitted (no_count before the first,
// which no count reaches).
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

// The second misfit in a row, with its bounds, at p: sets the third to the
// word's shape, if it has one, as a line's would be set.  Out of line, since
// it makes the shape byte by byte.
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

// What the rule for the shapes to expect remembers of the misfits of one
// call of take_words: where the last ended, and the former's words counted
// then and at the last that came second since the former fitted; none
// before the first.
struct misfits_seen {
    // Remembers the misfit that ended at after, with the former's words
    // counted then.
    void remember(const char *after, std::size_t former_words)
    {
        after_last = after;
        former_words_at_last = former_words;
    }

    const char *after_last = nullptr;
    std::size_t former_words_at_last = no_count;
    std::size_t former_words_at_second = no_count;
};

// The rule above, at the misfit at p, with its bounds and its first
// sixteen bytes, whose white space the chunk ends, where the former has
// fitted no word since the last misfit.
[[gnu::always_inline]] inline void learn_from_misfit(const char *p, word_bounds bounds,
                                                     chunk16 bytes, expected_shapes &kept,
                                                     misfits_seen &seen)
{
    seen.former_words_at_second = kept.former_words;
    const auto digits = static_cast<std::size_t>(bounds.word_end - p);
    const auto length = static_cast<std::size_t>(bounds.next - p);
    // The line's shape is looked up again where it is kept, rather than
    // kept from the test, which g++ would copy to the stack.
    if (word_shape::may_be_a_line(bounds.next) && word_shape::of_line(digits, length).fits(bytes)) {
        kept.third = word_shape::of_line(digits, length);
    } else if (p == seen.after_last) {
        learn_shape(p, bounds, kept);
    }
}

} // namespace

} // namespace folvane
