// The general path's side of the loop of digit words: the word of another
// kind that the loop finds whole, which it hands over rather than stop, and
// the writer of its result for each length.
#pragma once

#include "chunk.hpp"
#include "dialogue_text.hpp"
#include "general_path.hpp"
#include "isbn10.hpp"

#include <cassert>
#include <cstddef>

namespace folvane {

// The place of a word whose bytes a writer reads one at a time, hidden
// from the compilers, so that they are read from the input: clang would
// take them out of the chunk that the loop of digit words has loaded, which
// it then stores on the stack at every word that fits no shape.  Hidden
// there, not where the loop hands the word over, so that the start of a
// word of three or four bytes comes from the chunk's register, and so that
// g++ keeps no copy of the place across the writer.
inline const char *read_where_it_stands(const char *word)
{
    __asm__("" : "+r"(word));
    return word;
}

// The general path for a word that digit_words finds whole among digit
// words, which it hands over rather than stop: its result written from
// inside digit_words' loop, with no call out of it.
class other_words {
  public:
    explicit other_words(const result_layout &layout) : checks_(layout) {}

    // The check characters and trailers, which the dialogue's own words
    // take too.
    [[nodiscard]] const checks_and_trailers &checks() const { return checks_; }

    // Gives put_text the writer of the output of the word of length bytes
    // at word, which begins with no nine digits and is no longer than
    // longest_short_word, once, exactly where it returns true (where
    // hand_over_other moves the loop's place); false, writing nothing and
    // calling no put_text, when the loop must stop before it, as before an
    // exit word.  There is room for one word's
    // output, and the writer's place holds a result's start already, as a
    // chained slot writer's does (slot_writer::put_text).
    template <class Put>
    [[gnu::always_inline]] bool take(const char *word, std::size_t length, Put put_text)
    {
        assert(length > 0);
        // A word of nine bytes or more gives them as they stand, and is no
        // exit word; only a shorter one needs zeros behind it, whose texts
        // each is written with at once.  One that may be an exit word is
        // tested from its start, and written from it; any other shorter
        // one from its own bytes where they stand, a writer for each length.
        static_assert(longest_exit_word < isbn10_body_size);
        if (length >= isbn10_body_size) {
            put_text([this, word](char *out) {
                return put_general_result<isbn10_body_size, result_start_is::written>(
                    out, isbn10_body(read_where_it_stands(word), isbn10_body_size), checks_);
            });
            return true;
        }
        if (length < shortest_exit_word)
            return take_word_of_its_own_length<1, shortest_exit_word>(read_where_it_stands(word),
                                                                      length, put_text);
        if (length > longest_exit_word)
            return take_word_of_its_own_length<longest_exit_word + 1, isbn10_body_size>(
                read_where_it_stands(word), length, put_text);
        store_sixteen(start_.data(), start_of_short_word(word, length));
        if (is_exit_word(start_, length))
            return false;
        put_text([this, length](char *out) {
            return put_short_general_result<result_start_is::written>(out, start_, length, checks_);
        });
        return true;
    }

  private:
    // take's part for a word of length bytes, from word_size to one byte
    // short of end_size, each length's writer its own, which reads the
    // word's own bytes and needs no start: for the words shorter than any
    // exit word, and for those longer than any and shorter than nine bytes,
    // as "ISBN:", which need no exit test either, their zeros' texts in one
    // copy, where those behind a start took a byte's work each.  With a
    // writer of its own for each length up to the longest exit word, each
    // tested from its own bytes too, clang kept fewer of the loop's values
    // in registers.
    template <std::size_t word_size, std::size_t end_size, class Put>
    [[gnu::always_inline]] bool take_word_of_its_own_length(const char *word, std::size_t length,
                                                            Put put_text)
    {
        static_assert(word_size < end_size && end_size <= isbn10_body_size);
        if constexpr (word_size + 1 < end_size) {
            if (length != word_size)
                return take_word_of_its_own_length<word_size + 1, end_size>(word, length, put_text);
        }
        put_text([this, word](char *out) {
            return put_general_result<word_size, result_start_is::written>(
                out, isbn10_body(word, isbn10_body_size), checks_);
        });
        return true;
    }

    // Held here, not by reference, so that the loop finds an entry from
    // the address that it has of this, with no load of the table's own.
    const checks_and_trailers checks_;
    // A member, not a local, which would cost the loop a stack guard.
    word_start start_{};
};

} // namespace folvane
