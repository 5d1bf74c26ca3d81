// The output block's slots: results filled into them, other text at every
// distance from a slot's start, then results again, come out exactly.
#include "dialogue_text.hpp"
#include "output_block.hpp"
#include "support/memory_streams.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using folvane::testing::memory_sink;

// A digit word's result, as the fast path writes it into the next slot.
void put_digit_result(folvane::output_block &output, const folvane::result_layout &layout,
                      std::string_view digits, char check)
{
    ASSERT_TRUE(output.make_room());
    std::array<char, 16> bytes{};
    std::memcpy(bytes.data(), digits.data(), digits.size());
    const folvane::result_slots slots = output.free_slots();
    ASSERT_LE(slots.first, slots.last);
    const folvane::chunk16 word = folvane::load_sixteen(bytes.data());
    if (slots.laid_out)
        layout.write_into_copy(slots.first, word, check);
    else
        layout.write_whole(slots.first, word, check);
    output.filled_to(slots.first + layout.size());
}

std::string result_text(std::string_view digits, char check, std::string_view line_end)
{
    std::string text = "ISBN=" + std::string(digits) + check;
    for (std::string_view part : {line_end, line_end, std::string_view("Folvane"), line_end,
                                  std::string_view("Enter Upper Range: 978")})
        text += part;
    return text;
}

// Runs of results long enough to fill the buffer and lay out slots many
// times, each broken by text of a length from none to more than a slot's, so
// that the text starts and ends at every distance from a slot's start; then
// slots again after each flush.
TEST(output_block, writes_results_and_other_text_in_order_at_every_distance_from_a_slot)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        memory_sink sink(line_end);
        static folvane::output_buffer buffer;
        const folvane::result_layout layout(line_end);
        folvane::output_block output(sink, buffer, layout);
        std::string expected;
        const std::string other(2 * layout.size() + 1, '-');
        for (std::size_t length = 0; length <= other.size(); ++length) {
            for (std::size_t i = 0; i < 3 * folvane::output_buffer_size / layout.size(); ++i) {
                const std::string digits =
                    std::to_string(100000000 + (length * 7919 + i) % 900000000);
                const char check = static_cast<char>('0' + i % 10);
                put_digit_result(output, layout, digits, check);
                expected += result_text(digits, check, line_end);
                if (i % 97 == 0) {
                    ASSERT_TRUE(output.make_room());
                    output.put_text(std::string_view(other).substr(0, length));
                    expected.append(other, 0, length);
                }
            }
        }
        ASSERT_TRUE(output.flush());
        const auto difference = std::ranges::mismatch(sink.text, expected).in1 - sink.text.begin();
        ASSERT_TRUE(sink.text == expected)
            << "line end of " << line_end.size() << ", first difference at byte " << difference;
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

} // namespace
