// The general path: what is done with a word that is no digit word, from
// its first nine bytes, or a copy of a shorter word's start with zeros
// behind it: whether it is an exit word, and, for any other, its result line
// with the decimal value of each of those nine bytes.
#pragma once

#include "chunk.hpp"
#include "dialogue_text.hpp"
#include "isbn10.hpp"
#include "value_texts.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace folvane {

// Compared in this order; case counts, and a word must match whole.
inline constexpr std::array<std::string_view, 6> exit_words = {"exit", "EXIT", "quit",
                                                               "QUIT", "end",  "END"};

inline constexpr std::size_t longest_exit_word =
    std::ranges::max(exit_words, {}, [](std::string_view exit_word) {
        return exit_word.size();
    }).size();
static_assert(longest_exit_word <= sizeof(std::uint64_t));
inline constexpr std::size_t shortest_exit_word =
    std::ranges::min(exit_words, {}, [](std::string_view exit_word) {
        return exit_word.size();
    }).size();

// An exit word's bytes as the number that its first eight bytes make in the
// machine's order, zeros behind it, worked out by the compiler for each, so
// that each comparison takes its number as it is, not made again on the
// stack.
inline constexpr auto exit_words_first_eight = [] {
    std::array<std::uint64_t, exit_words.size()> numbers{};
    std::ranges::transform(exit_words, numbers.begin(), [](std::string_view exit_word) {
        std::array<char, sizeof(std::uint64_t)> bytes{};
        std::ranges::copy(exit_word, bytes.begin());
        return std::bit_cast<std::uint64_t>(bytes);
    });
    return numbers;
}();

// A word's first nine bytes, zeros behind a shorter word, in sixteen: stored
// in one store, and the first eight loaded as one number.
using word_start = std::array<char, sizeof(chunk16)>;

// The longest word whose start start_of_short_word makes.
inline constexpr std::size_t longest_short_word = 2 * sizeof(chunk16);

// The sixteen bytes at word, which must be readable, with those from
// length on zeroed, for a word no longer than longest_short_word, as the
// loop of digit words finds among its 32 bytes: the bytes masked by sixteen
// of a table of 0xFF bytes then zeros, taken from as far into it as the
// word is short, which takes fewer instructions than a comparison of each
// byte's place with the length, and, as the table holds a 0xFF byte for
// every byte of such a word, no bound of the length to sixteen.
inline chunk16 start_of_short_word(const char *word, std::size_t length)
{
    static constexpr auto ones_then_zeros = [] {
        std::array<char, longest_short_word + sizeof(chunk16)> bytes{};
        std::fill_n(bytes.begin(), longest_short_word, '\xFF');
        return bytes;
    }();
    assert(length <= longest_short_word);
    const chunk16 mask = load_sixteen(ones_then_zeros.data() + longest_short_word - length);
    return load_sixteen(word) & mask;
}

// The same for a word of any length.
inline chunk16 start_of_word(const char *word, std::size_t length)
{
    return start_of_short_word(word, std::min(length, sizeof(chunk16)));
}

// Compared as numbers: a word's first eight bytes, zeros behind a shorter
// one, against each exit word's, and the lengths.
inline bool is_exit_word(const word_start &start, std::uint64_t length)
{
    // Most words are longer than any exit word, and take one test.
    if (length > longest_exit_word)
        return false;
    const std::uint64_t first_eight = load_eight_in_machine_order(start.data());
    for (std::size_t i = 0; i < exit_words.size(); ++i)
        if (length == exit_words[i].size() && first_eight == exit_words_first_eight[i])
            return true;
    return false;
}

// out moved on by size, and kept in one register, hidden from the
// compilers: the place where the next text goes, one register rather than a
// place and an offset, which the loop of digit words that hands words over
// needs for its own values.  Not hidden, clang keeps the place before and
// the one after, with the size in a register of its own, which costs an
// instruction more at every byte's text.
[[gnu::always_inline]] inline char *moved_on(char *out, std::size_t size)
{
    out += size;
    __asm__("" : "+r"(out));
    return out;
}

// The check character of each check value with the result's trailer
// behind it, in the output's line ends, made once for each dialogue: one
// copy of a fixed length and one length to add, where the two apart take
// two copies and two lengths.  The copy stores the next result's start
// behind the trailer too, which a chained slot writer keeps at the next
// slot, with no store of its own.  Each value's entry holds its length at
// its end, which the address that finds the entry finds too.
class checks_and_trailers {
  public:
    explicit checks_and_trailers(const result_layout &layout)
    {
        for (int value = 1; value <= isbn10_largest_check_value; ++value) {
            const std::string_view check = check_character(value);
            char *const entry = entry_at(check_entry_eighths(value));
            std::memcpy(entry, check.data(), check.size());
            char *const end = layout.put_result_trailer(entry + check.size());
            std::memcpy(end, result_start.data(), result_start.size());
            const auto size = static_cast<std::size_t>(end - entry);
            std::memcpy(entry + size_at, &size, sizeof size);
        }
    }

    // Writes the check character and the trailer of the check value whose
    // entry lies at entry_eighths (check_entry_eighths) at out, and returns
    // where they end, the next result's start stored behind.
    char *put(char *out, std::size_t entry_eighths) const
    {
        const char *const entry = entries_.data() + entry_eighths * check_entry_scale;
        std::memcpy(out, entry, copied);
        std::size_t size = 0;
        std::memcpy(&size, entry + size_at, sizeof size);
        // Moved on in its own register too: not hidden, clang works the
        // texts' place in a register apart from the writer's, which it
        // makes at the start and copies back at the end, where the length
        // is added to the writer's place itself here.
        return moved_on(out, size);
    }

    // The value texts, copied here beside the entries, so that a result
    // finds both from the one address that it has of these: clang kept the
    // texts' own address in a register across the loop of digit words that
    // hands words over, and took the loop's constants out of theirs.
    [[nodiscard]] const value_texts_by_code &texts() const { return texts_; }

    // The check characters of digit words by their codes' sum, a copy of
    // digit_check_characters for the loop of digit words that hands words
    // over, which holds the address of these anyway, as the general path's
    // results need every register that clang would keep the table's in.
    [[nodiscard]] const char *digit_checks() const { return digit_checks_.data(); }

  private:
    // Copied whatever their lengths.
    static constexpr std::size_t copied =
        longest_check_character + longest_result_trailer + result_start.size();
    static constexpr std::size_t size_at = check_entry_size - sizeof(std::size_t);
    static_assert(copied <= size_at);
    static_assert(result_start.size() + isbn10_body_size * longest_value_text + copied <=
                  word_output_reach);
    static constexpr std::size_t entries = isbn10_largest_check_value + 1;

    char *entry_at(std::size_t entry_eighths)
    {
        return entries_.data() + entry_eighths * check_entry_scale;
    }

    std::array<char, entries * check_entry_size> entries_{};
    value_texts_by_code texts_ = value_texts;
    // Copies, not references, which would cost a load.
    std::remove_const_t<decltype(digit_check_characters)> digit_checks_ = digit_check_characters;
};

// Whether a result's start, "ISBN=", is to be written, or stands where the
// result goes already, as a chained slot writer keeps it at the next slot.
enum class result_start_is { to_write, written };

// The result line for nine bytes, a word's first nine or its start's, of
// which those from word_size on are taken as zeros and not read, since a
// word's own bytes hold what follows it there, then the next title line
// and prompt: no more than longest_word_output bytes, and the next result's
// start stored behind them, within word_output_reach.  In line both where
// the dialogue ends a word and where digit_words hands one over, since a
// call costs more than its body's copies.
//
// Each value text is copied as the sixteen bytes from its start, one vector
// register's load and store, the bytes behind the text written over by the
// next text or the check's copy: that leaves clang one more general register
// for the loop of digit words around the result, which it spilled less.
static_assert(result_start.size() + (isbn10_body_size - 1) * longest_value_text + sizeof(chunk16) <=
              word_output_reach);
template <std::size_t word_size = isbn10_body_size,
          result_start_is start = result_start_is::to_write>
[[gnu::always_inline]] inline char *put_general_result(char *out, isbn10_body body,
                                                       const checks_and_trailers &checks)
{
    if constexpr (start == result_start_is::to_write)
        std::memcpy(out, result_start.data(), result_start.size());
    out += result_start.size();
    std::uint32_t sum = zeros_behind_sum<word_size>(); // less the least sum
    const value_texts_by_code *const table = &checks.texts();
    for (std::size_t i = 0; i < word_size; ++i) {
        const auto code = static_cast<unsigned char>(body[i]);
        store_sixteen(out, load_sixteen(table->texts[code].data()));
        out = moved_on(out, table->sizes[code]);
        sum += static_cast<std::uint32_t>(table->weighted_values[i][code]);
    }
    if constexpr (word_size < isbn10_body_size) {
        constexpr auto &behind = zeros_behind<word_size>;
        std::memcpy(out, behind.texts.data(), behind.texts.size());
        out += behind.size;
    }
    return checks.put(out, table->check_entries_by_sum[sum]);
}

[[gnu::always_inline]] inline char *put_general_result(char *out, const word_start &start,
                                                       const checks_and_trailers &checks)
{
    return put_general_result(out, isbn10_body(start.data(), isbn10_body_size), checks);
}

// The same for a word shorter than nine bytes, from its start, which holds
// zeros from its length on: their texts, their length and their weighted
// values' sum made once behind a word no longer than the longest exit word.
// Behind a longer one each zero takes a byte's work still: made once for the
// ninth byte alone, the zeros cost g++ more than they saved, as it kept the
// bytes' codes for the sum on the stack.
template <result_start_is start_is = result_start_is::to_write>
[[gnu::always_inline]] inline char *put_short_general_result(char *out, const word_start &start,
                                                             std::size_t length,
                                                             const checks_and_trailers &checks)
{
    const isbn10_body body(start.data(), isbn10_body_size);
    assert(length < isbn10_body_size);
    if (length <= longest_exit_word)
        return put_general_result<longest_exit_word, start_is>(out, body, checks);
    return put_general_result<isbn10_body_size, start_is>(out, body, checks);
}

} // namespace folvane
