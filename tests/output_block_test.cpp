// The output block's slots: results written into them, one at a time and
// many to a pass, other text at every distance from a slot's start, then results
// again, come out exactly.
#include "dialogue_text.hpp"
#include "isbn10.hpp"
#include "output_block.hpp"
#include "support/memory_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using folvane::testing::memory_sink;

// The first sixteen bytes at a word of nine digits: the digits, then what
// the input may hold behind them, which no result may show.
folvane::chunk16 word_of(std::string_view digits)
{
    std::array<char, 16> bytes{};
    std::memcpy(bytes.data(), "?????????\n7\xFF\t-\x80X", bytes.size());
    std::memcpy(bytes.data(), digits.data(), digits.size());
    return folvane::load_sixteen(bytes.data());
}

// The check character of nine digits, by the rule.
char check_of(const char *digits)
{
    const folvane::isbn10_body body(digits, folvane::isbn10_body_size);
    return folvane::check_character(folvane::isbn10_check_value(body)).front();
}

// The check character of the digits where a writer placed them: a writer
// that hands over any other bytes writes a wrong one.
char check_of_placed(folvane::chunk16 /*first_sixteen*/, const char *digits)
{
    return check_of(digits);
}

std::string result_text(std::string_view digits, std::string_view line_end)
{
    std::string text = "ISBN=" + std::string(digits) + check_of(digits.data());
    for (std::string_view part : {line_end, line_end, std::string_view("Folvane"), line_end,
                                  std::string_view("Enter Upper Range: 978")})
        text += part;
    return text;
}

// Puts count results, the first of them digits_of(first) on, in one pass or
// several, as the room goes: the way the fast path's loop takes them.  A
// writer has room for two results just where it has room for one after
// the next.
template <class Digits>
void put_in_passes(folvane::output_block &output, std::size_t first, std::size_t count,
                   Digits digits_of)
{
    for (std::size_t taken = 0; taken < count;) {
        ASSERT_TRUE(output.make_room());
        output.write_results([&](auto writer) {
            for (; taken < count && writer.has_room(); ++taken) {
                const bool room_for_two = writer.has_room_for_two();
                writer.put(word_of(digits_of(first + taken)), check_of_placed);
                EXPECT_EQ(room_for_two, writer.has_room()) << "at result " << first + taken;
            }
            EXPECT_FALSE(!writer.has_room() && writer.has_room_for_two());
            writer.hand_back(output);
        });
    }
}

// Results long enough to fill the buffer and its slots many times, many to
// a pass and one at a time, each round broken by text of a length from none to more
// than a slot's, so that the text starts and ends at every distance from a
// slot's start, and the results behind it are chained, then in slots again
// after each flush.
TEST(output_block, writes_results_and_other_text_in_order_at_every_distance_from_a_slot)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        memory_sink sink(line_end);
        static folvane::output_buffer buffer;
        const folvane::result_layout layout(line_end);
        folvane::output_block output(sink, buffer, layout);
        std::string expected;
        // Up to the room kept for a word's output, which is more than a slot.
        const std::string other(folvane::longest_word_output, '-');
        std::size_t words = 0;
        const auto digits_of = [](std::size_t i) {
            return std::to_string(100000000 + i * 7919 % 900000000);
        };
        for (std::size_t length = 0; length <= other.size(); ++length) {
            for (std::size_t round = 0; round < 40; ++round) {
                const std::size_t count = round * 37 % 101 + (round % 5 == 1 ? 700 : 0);
                put_in_passes(output, words, count, digits_of);
                for (std::size_t i = 0; i < count; ++i)
                    expected += result_text(digits_of(words + i), line_end);
                words += count;
                ASSERT_TRUE(output.make_room());
                output.put_digit_result(word_of(digits_of(words)),
                                        check_of(digits_of(words).c_str()));
                expected += result_text(digits_of(words++), line_end);
                ASSERT_TRUE(output.make_room());
                output.put_text(std::string_view(other).substr(0, round % 3 == 0 ? length : 0));
                expected.append(other, 0, round % 3 == 0 ? length : 0);
            }
        }
        ASSERT_TRUE(output.flush());
        const auto difference = std::ranges::mismatch(sink.text, expected).in1 - sink.text.begin();
        ASSERT_TRUE(sink.text == expected)
            << "line end of " << line_end.size() << ", first difference at byte " << difference;
    }
}

// The way of the loop of digit words behind a short word of another kind:
// the word's text put by a chained writer where the slots are given up, and
// the results after it chained, all within one pass, with the text at every
// distance from a slot's start.  A writer where the block still has slots
// stops before the text, which the block then puts, as the dialogue does.
TEST(output_block, goes_on_behind_other_text_with_chained_slots_within_a_pass)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        memory_sink sink(line_end);
        static folvane::output_buffer buffer;
        const folvane::result_layout layout(line_end);
        folvane::output_block output(sink, buffer, layout);
        std::string expected;
        std::size_t words = 0;
        const auto digits_of = [](std::size_t i) { return std::to_string(300000000 + i * 31); };
        for (std::size_t round = 0; round < 4000; ++round) {
            ASSERT_TRUE(output.make_room());
            // No longer than a word's output, and put only where the
            // writer has room, as the loop puts a word's text.
            const std::string other(round % (layout.size() + 1), '-');
            bool text_put = false;
            output.write_results([&](auto writer) {
                for (std::size_t i = 0; i < round % 7 && writer.has_room(); ++i) {
                    writer.put(word_of(digits_of(words)), check_of_placed);
                    expected += result_text(digits_of(words++), line_end);
                }
                if constexpr (decltype(writer)::goes_on_after_text) {
                    if (writer.has_room() && !text_put) {
                        // The text's writer finds a result's start
                        // where it writes, which the general path keeps,
                        // and stores the next one behind its text.
                        writer.put_text([&](char *out) {
                            EXPECT_EQ(std::string_view(out, folvane::result_start.size()),
                                      folvane::result_start);
                            char *const end = std::ranges::copy(other, out).out;
                            std::ranges::copy(folvane::result_start, end);
                            return end;
                        });
                        expected += other;
                        text_put = true;
                        for (std::size_t i = 0; i < round % 5 && writer.has_room(); ++i) {
                            writer.put(word_of(digits_of(words)), check_of_placed);
                            expected += result_text(digits_of(words++), line_end);
                        }
                    }
                }
                writer.hand_back(output);
            });
            if (!text_put) {
                ASSERT_TRUE(output.make_room());
                output.put_text(other);
                expected += other;
            }
        }
        ASSERT_TRUE(output.flush());
        ASSERT_TRUE(sink.text == expected) << "line end of " << line_end.size();
    }
}

// The error outlives the failed flush: the next one reports it again, and
// writes nothing, even to a sink that would now take every byte.
TEST(output_block, keeps_the_error_of_a_failed_write_and_reports_it_again)
{
    memory_sink sink;
    sink.capacity = 3;
    static folvane::output_buffer buffer;
    const folvane::result_layout layout("\n");
    folvane::output_block output(sink, buffer, layout);
    output.put_text("Folvane");
    EXPECT_FALSE(output.flush());
    EXPECT_EQ(output.write_error(), ENOSPC);
    sink.capacity = std::string::npos;
    EXPECT_FALSE(output.flush());
    EXPECT_EQ(output.write_error(), ENOSPC);
    EXPECT_EQ(sink.text, "");
    EXPECT_EQ(sink.writes, 1u);
}

// A line end longer than the room kept for a word's output allows would be
// written over; such a layout cannot be made.
TEST(result_layout, cannot_be_made_with_a_line_end_longer_than_two_bytes)
{
    EXPECT_DEATH_IF_SUPPORTED(folvane::result_layout layout("\r\r\n"), "");
    EXPECT_EQ(folvane::result_layout("\r\n").size(), folvane::result_layout("\n").size() + 3);
}

} // namespace
