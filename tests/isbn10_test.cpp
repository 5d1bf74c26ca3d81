// The check rule: digit values, check values and characters for any nine
// bytes, and the fast paths' weighted sums and check values against it.
#include "isbn10.hpp"

#include "chunk.hpp"
#include "digit_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using folvane::check_character;
using folvane::digit_value;
using folvane::isbn10_body;
using folvane::isbn10_check_value;

TEST(digit_value, reads_the_code_as_a_signed_byte_less_the_code_of_zero)
{
    struct row {
        unsigned char code;
        int value;
    };
    const std::array<row, 14> rows = {{
        {'0', 0},
        {'9', 9},
        {':', 10},
        {'A', 17},
        {'X', 40},
        {'a', 49},
        {'z', 74},
        {'!', -15},
        {'-', -3},
        {'/', -1},
        {0, -48},
        {127, 79},
        {128, -176},
        {233, -71},
    }};
    for (const row &r : rows)
        EXPECT_EQ(digit_value(static_cast<char>(r.code)), r.value) << "code " << int{r.code};
    EXPECT_EQ(digit_value(static_cast<char>(255)), -49);
}

// Where char is unsigned (ARM, RISC-V and s390x Linux), a byte above 127
// promotes to its unsigned code, where the rule wants the signed one:
// digit_value must give the signed value on both kinds of char.
TEST(digit_value, reads_bytes_above_127_as_negative_whether_char_is_signed_or_not)
{
    for (int code = 128; code <= 255; ++code)
        EXPECT_EQ(digit_value(static_cast<char>(code)), code - 256 - '0') << "code " << code;
}

struct check_case {
    std::string body;
    int check_value;
    std::string_view check_character;
};

// Digit bodies, bodies with letters and punctuation, and negative weighted
// sums, where the truncating remainder differs from a floored one (-162 gives
// 19, not 8; -54 gives 21, not 10).
const check_case check_cases[] = {
    {"030640615", 2, "2"},
    {"080442957", 10, "X"},
    {"000000000", 11, "0"},
    {"111111111", 1, "1"},
    {"123456789", 10, "X"},
    {"999999999", 9, "9"},
    {"978030640", 4, "4"},
    {"12345678a", 7, "7"},
    {"03064061X", 9, "9"},
    {"abcdefghi", 3, "3"},
    {":::::::::", 10, "X"},
    {"---------", 19, "19"},
    {"/////////", 21, "21"},
    {std::string(9, '\xE9'), 17, "17"},
    {std::string(9, '\x80'), 11, "0"},
    {std::string(9, '\x7F'), 2, "2"},
};

TEST(isbn10_check_value, follows_the_rule_for_any_nine_bytes)
{
    for (const check_case &c : check_cases) {
        const int value = isbn10_check_value(isbn10_body(c.body.data(), 9));
        EXPECT_EQ(value, c.check_value) << c.body;
        EXPECT_EQ(check_character(value), c.check_character) << c.body;
    }
}

// A body's first eight bytes as one number, the first in the lowest byte,
// as the fast path takes them.
std::uint64_t first_eight_of(const char *body)
{
    std::uint64_t first_eight = 0;
    for (std::size_t p = 0; p < 8; ++p)
        first_eight |= std::uint64_t{static_cast<unsigned char>(body[p])} << (8 * p);
    return first_eight;
}

// Random bodies of nine digits, and those of the extreme sums.
std::vector<std::string> digit_bodies_tried()
{
    std::vector<std::string> bodies = {"999999999", "000000000", "030640615"};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any_digit('0', '9');
    for (int i = 0; i < 100000; ++i) {
        std::string body;
        for (int p = 0; p < 9; ++p)
            body += static_cast<char>(any_digit(random));
        bodies.push_back(body);
    }
    return bodies;
}

// The weighted sum is held to the rule with every digit at every position
// in swar_test.cpp; here the check character looked up by it is, on random
// bodies and the extreme sums.
TEST(isbn10_digit_check_character, agrees_with_the_rule_on_every_digit_body_tried)
{
    for (const std::string &body : digit_bodies_tried())
        ASSERT_EQ(folvane::isbn10_digit_check_character(first_eight_of(body.data()), body[8]),
                  check_character(isbn10_check_value(isbn10_body(body.data(), 9))).front())
            << body;
}

// The loops' check character with the table's address held in a register,
// and with the weighing's constants held too, is the one looked up from the
// table itself, on a word's sixteen bytes.
TEST(check_of_digits_held, agrees_with_check_of_digits_on_every_digit_body_tried)
{
    const auto agrees = [](const auto held, const char *form) {
        for (const std::string &body : digit_bodies_tried()) {
            std::array<char, 16> bytes{};
            std::copy(body.begin(), body.end(), bytes.begin());
            bytes[9] = '\n';
            const folvane::chunk16 sixteen = folvane::load_sixteen(bytes.data());
            ASSERT_EQ(held(sixteen, bytes.data()), folvane::check_of_digits(sixteen, bytes.data()))
                << form << ": " << body;
        }
    };
    agrees(folvane::check_of_digits_held(), "the table held");
    agrees(folvane::check_of_digits_and_weights_held(), "the table and the weights held");
}

// The weighted values summed a byte at a time, the general path's sum,
// against the rule's sum, with every byte value at every position among
// bytes that pull the sum up or down as far as it goes, and on bodies of
// one byte value throughout; and the check value looked up by each.
TEST(isbn10_weighted_value, sums_to_the_rules_sum_for_every_byte_at_every_position)
{
    const auto check_of = [](const std::array<char, 9> &body) {
        std::uint32_t sum = 0;
        for (std::size_t p = 0; p < 9; ++p)
            sum += static_cast<std::uint32_t>(folvane::isbn10_weighted_value(p, body[p]));
        EXPECT_LT(sum, folvane::isbn10_check_values_by_sum.size());
        const int rule_sum = [&] {
            int weighted = 0;
            for (std::size_t p = 0; p < 9; ++p)
                weighted += digit_value(body[p]) * static_cast<int>(10 - p);
            return weighted;
        }();
        EXPECT_EQ(static_cast<int>(sum) + folvane::isbn10_least_sum, rule_sum);
        return int{folvane::isbn10_check_values_by_sum.at(sum)};
    };
    std::vector<std::array<char, 9>> bodies;
    for (const char others : {'\x80', '\x7F', '\0', '5'})
        for (std::size_t position = 0; position < 9; ++position)
            for (int code = 0; code < 256; ++code) {
                std::array<char, 9> body{};
                body.fill(others);
                body[position] = static_cast<char>(code);
                bodies.push_back(body);
            }
    for (int code = 0; code < 256; ++code) {
        std::array<char, 9> body{};
        body.fill(static_cast<char>(code));
        bodies.push_back(body);
    }
    for (const std::array<char, 9> &body : bodies)
        ASSERT_EQ(check_of(body), isbn10_check_value(isbn10_body(body.data(), 9)))
            << std::string(body.data(), 9);
}

// The least and largest sums, which bound the table, are those of the bytes
// that pull each byte's value down and up the furthest; every sum between
// finds its own check value, and none lies beyond the largest, which bounds
// the tables of check texts.
TEST(isbn10_check_values_by_sum, span_every_sum_nine_bytes_can_have)
{
    int least_value = 0;
    int largest_value = 0;
    for (int code = 0; code < 256; ++code) {
        least_value = std::min(least_value, digit_value(static_cast<char>(code)));
        largest_value = std::max(largest_value, digit_value(static_cast<char>(code)));
    }
    EXPECT_EQ(folvane::isbn10_least_sum, least_value * folvane::isbn10_weights_sum);
    EXPECT_EQ(folvane::isbn10_largest_sum, largest_value * folvane::isbn10_weights_sum);
    ASSERT_EQ(
        folvane::isbn10_check_values_by_sum.size(),
        static_cast<std::size_t>(folvane::isbn10_largest_sum - folvane::isbn10_least_sum + 1));
    for (int sum = folvane::isbn10_least_sum; sum <= folvane::isbn10_largest_sum; ++sum) {
        const auto at = static_cast<std::size_t>(sum - folvane::isbn10_least_sum);
        const int value = folvane::isbn10_check_values_by_sum[at];
        ASSERT_EQ(value, folvane::isbn10_check_value_of_sum(sum)) << "sum " << sum;
        ASSERT_LE(value, folvane::isbn10_largest_check_value) << "sum " << sum;
    }
}

TEST(check_character, covers_every_check_value)
{
    EXPECT_EQ(check_character(1), "1");
    EXPECT_EQ(check_character(9), "9");
    EXPECT_EQ(check_character(10), "X");
    EXPECT_EQ(check_character(11), "0");
    for (int value = 12; value <= 21; ++value)
        EXPECT_EQ(check_character(value), std::to_string(value));
}

} // namespace
