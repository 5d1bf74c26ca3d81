// The general path against the rule's plain texts: a word's start, every
// byte's value text, the check character and trailer of every check value,
// and the result of every byte at every position, in either line end.
#include "dialogue_text.hpp"
#include "general_path.hpp"
#include "isbn10.hpp"
#include "other_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(value_texts, are_each_bytes_digit_value_in_decimal)
{
    for (int code = 0; code < 256; ++code) {
        const auto at = static_cast<std::size_t>(code);
        const std::string text(folvane::value_texts.texts[at].data(),
                               folvane::value_texts.sizes[at]);
        EXPECT_EQ(text, std::to_string(folvane::digit_value(static_cast<char>(code))))
            << "code " << code;
    }
}

// A word's start keeps its own bytes and zeros the rest, at every length
// that each form takes: a short word's up to the longest, any word's
// beyond it.
TEST(start_of_word, keeps_the_words_bytes_and_zeros_those_behind_it)
{
    std::array<char, 64> text{};
    for (std::size_t at = 0; at < text.size(); ++at)
        text[at] = static_cast<char>(0x80 + at);
    const auto start_of = [](folvane::chunk16 bytes) {
        folvane::word_start start{};
        folvane::store_sixteen(start.data(), bytes);
        return start;
    };
    for (std::size_t length = 0; length <= 2 * folvane::longest_short_word; ++length) {
        folvane::word_start expected{};
        std::copy_n(text.begin(), std::min(length, expected.size()), expected.begin());
        if (length <= folvane::longest_short_word) {
            EXPECT_EQ(start_of(folvane::start_of_short_word(text.data(), length)), expected)
                << "length " << length;
        }
        EXPECT_EQ(start_of(folvane::start_of_word(text.data(), length)), expected)
            << "length " << length;
    }
}

// The trailer of a result in a line end.
std::string trailer_in(std::string_view line_end)
{
    const std::string end(line_end);
    return end + end + "Folvane" + end + "Enter Upper Range: 978";
}

// The text from out to end, and the next result's start that the general
// path stores behind it, where a chained slot writer goes on.
std::string_view with_next_start(const char *out, const char *end)
{
    return {out, static_cast<std::size_t>(end - out) + folvane::result_start.size()};
}

TEST(checks_and_trailers, write_the_check_character_of_every_check_value_and_the_trailer)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        const folvane::result_layout layout(line_end);
        const folvane::checks_and_trailers checks(layout);
        for (int value = 1; value <= folvane::isbn10_largest_check_value; ++value) {
            std::array<char, folvane::word_output_reach> out{};
            out.fill('?');
            const char *const end = checks.put(out.data(), folvane::check_entry_eighths(value));
            ASSERT_EQ(with_next_start(out.data(), end),
                      std::string(folvane::check_character(value)) + trailer_in(line_end) +
                          std::string(folvane::result_start))
                << "check value " << value << ", line end of " << line_end.size();
        }
    }
}

// Each sum's check entry, in the table of value texts, against its check
// value in the plain table by sum; and no two values' entries overlap.
TEST(value_texts, find_each_sums_check_entry)
{
    ASSERT_EQ(folvane::value_texts.check_entries_by_sum.size(),
              folvane::isbn10_check_values_by_sum.size());
    for (std::size_t sum = 0; sum < folvane::isbn10_check_values_by_sum.size(); ++sum) {
        const int value = folvane::isbn10_check_values_by_sum[sum];
        ASSERT_EQ(std::size_t{folvane::value_texts.check_entries_by_sum[sum]} *
                      folvane::check_entry_scale,
                  static_cast<std::size_t>(value) * folvane::check_entry_size)
            << "sum " << sum;
    }
    EXPECT_GE(folvane::check_entry_size, folvane::longest_check_character +
                                             folvane::longest_result_trailer + sizeof(std::size_t));
}

// The result of any word's start against the rule's plain text, with every
// byte value at every position among bytes that pull the sum up or down as
// far as it goes, zeros as behind a short word, and digits, and on starts
// of one byte value up to each length, zeros behind; and, where zeros stand
// behind a short word's length, with the zeros' texts written at once.
TEST(put_general_result, writes_the_rules_result_for_every_byte_at_every_position)
{
    std::vector<folvane::word_start> starts;
    for (const char others : {'\x80', '\x7F', '\0', '5'})
        for (std::size_t position = 0; position < folvane::isbn10_body_size; ++position)
            for (int code = 0; code < 256; ++code) {
                folvane::word_start start{};
                std::fill_n(start.begin(), folvane::isbn10_body_size, others);
                start[position] = static_cast<char>(code);
                starts.push_back(start);
            }
    for (int code = 0; code < 256; ++code)
        for (std::size_t length = 1; length <= folvane::isbn10_body_size; ++length) {
            folvane::word_start start{};
            std::fill_n(start.begin(), length, static_cast<char>(code));
            starts.push_back(start);
        }
    for (std::string_view line_end : {"\n", "\r\n"}) {
        const folvane::result_layout layout(line_end);
        const folvane::checks_and_trailers checks(layout);
        for (const folvane::word_start &start : starts) {
            std::string expected = "ISBN=";
            for (std::size_t p = 0; p < folvane::isbn10_body_size; ++p)
                expected += std::to_string(folvane::digit_value(start[p]));
            const folvane::isbn10_body body(start.data(), folvane::isbn10_body_size);
            expected += std::string(folvane::check_character(folvane::isbn10_check_value(body)));
            expected += trailer_in(line_end);
            expected += folvane::result_start;
            std::array<char, folvane::word_output_reach> out{};
            out.fill('?');
            const char *const end = folvane::put_general_result(out.data(), start, checks);
            ASSERT_EQ(with_next_start(out.data(), end), expected)
                << std::string_view(start.data(), folvane::isbn10_body_size) << ", line end of "
                << line_end.size();
            // The same behind a result's start that stands there already.
            const auto with_start_written = [&out] {
                out.fill('?');
                std::ranges::copy(folvane::result_start, out.begin());
                return out.data();
            };
            const char *const behind_start =
                folvane::put_general_result<folvane::isbn10_body_size,
                                            folvane::result_start_is::written>(with_start_written(),
                                                                               body, checks);
            ASSERT_EQ(with_next_start(out.data(), behind_start), expected)
                << "start written, " << std::string_view(start.data(), folvane::isbn10_body_size);
            // The same for each length shorter than the body behind which
            // the bytes are zeros, as behind a short word, whose zeros'
            // texts are written at once.
            for (std::size_t length = 0; length < folvane::isbn10_body_size; ++length) {
                if (!std::all_of(start.begin() + static_cast<std::ptrdiff_t>(length),
                                 start.begin() + folvane::isbn10_body_size,
                                 [](char byte) { return byte == 0; }))
                    continue;
                out.fill('?');
                const char *const short_end =
                    folvane::put_short_general_result(out.data(), start, length, checks);
                ASSERT_EQ(with_next_start(out.data(), short_end), expected)
                    << "short " << std::string_view(start.data(), length);
                const char *const short_behind_start =
                    folvane::put_short_general_result<folvane::result_start_is::written>(
                        with_start_written(), start, length, checks);
                ASSERT_EQ(with_next_start(out.data(), short_behind_start), expected)
                    << "short, start written, " << std::string_view(start.data(), length);
            }
        }
    }
}

// The result that other_words writes for a word that the loop hands over,
// or that it refuses, as an exit word: for every byte at every position of
// words of each length up to the longest that it takes, with bytes behind
// the word that are no part of it, as the next word's in the loop's chunk,
// and for the exit words and words that differ from them in one byte or in
// their length.
TEST(other_words, take_words_from_their_own_bytes_whatever_stands_behind_them)
{
    const folvane::result_layout layout("\n");
    folvane::other_words others(layout);
    // The bytes behind the word, and the place of its result, which holds a
    // result's start, as a chained writer's does.
    std::array<char, 2 * folvane::longest_short_word> text{};
    std::array<char, folvane::word_output_reach> out{};
    const auto take = [&](std::string_view word) -> std::string {
        text.fill('\xFF');
        std::ranges::copy(word, text.begin());
        out.fill('?');
        std::ranges::copy(folvane::result_start, out.begin());
        const char *end = nullptr;
        if (!others.take(text.data(), word.size(), [&](auto write) { end = write(out.data()); }))
            return "exit";
        return std::string(with_next_start(out.data(), end));
    };
    const auto rule_of = [&](std::string_view word) {
        folvane::word_start start{};
        std::copy_n(word.begin(), std::min(word.size(), folvane::isbn10_body_size), start.begin());
        std::string expected = "ISBN=";
        for (std::size_t p = 0; p < folvane::isbn10_body_size; ++p)
            expected += std::to_string(folvane::digit_value(start[p]));
        expected += std::string(folvane::check_character(folvane::isbn10_check_value(
            folvane::isbn10_body(start.data(), folvane::isbn10_body_size))));
        return expected + trailer_in("\n") + std::string(folvane::result_start);
    };
    for (std::size_t length = 1; length <= folvane::longest_short_word; ++length)
        for (std::size_t position = 0; position < std::min(length, folvane::isbn10_body_size);
             ++position)
            for (int code = 0; code < 256; ++code) {
                std::string word(length, '7');
                word[position] = static_cast<char>(code);
                ASSERT_EQ(take(word), rule_of(word))
                    << "length " << length << ", code " << code << " at " << position;
            }
    for (const std::string_view exit_word : folvane::exit_words) {
        EXPECT_EQ(take(exit_word), "exit") << exit_word;
        const std::string longer = std::string(exit_word) + '\0';
        EXPECT_EQ(take(longer), rule_of(longer)) << exit_word << " and a zero";
        const std::string_view shorter = exit_word.substr(0, exit_word.size() - 1);
        EXPECT_EQ(take(shorter), rule_of(shorter)) << exit_word << " but its last";
        for (std::size_t at = 0; at < exit_word.size(); ++at) {
            std::string other(exit_word);
            other[at] ^= 0x20;
            EXPECT_EQ(take(other), rule_of(other)) << other;
        }
    }
}

} // namespace
