// The ISBN-10 check character of a nine-character body: pure arithmetic, no
// I/O, no state.  Any nine bytes are accepted; a byte that is no digit simply
// takes part with its own digit value.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace folvane {

inline constexpr std::size_t isbn10_body_size = 9;

// The nine characters that the check character protects.
using isbn10_body = std::span<const char, isbn10_body_size>;

// The byte's code read as a signed 8-bit number, less the code of '0': the
// digits give 0 to 9, every other byte gives a value from -176 to 79.
constexpr int digit_value(char character)
{
    return static_cast<signed char>(character) - '0';
}

// The check value of a body's weighted sum (weights 10 down to 2): 11 less
// its remainder on division by 11.  The remainder is C++'s truncating one, so a negative sum, which
// only bytes below '0' or above 127 give, yields check values from 11 to 21.  The sum lies between
// the weights' sum times the least digit value and times the largest, far from an int's limits.
constexpr int isbn10_check_value_of_sum(int weighted_sum)
{
    return 11 - weighted_sum % 11;
}

// The check value of the body's weighted sum.
constexpr int isbn10_check_value(isbn10_body body)
{
    int weighted_sum = 0;
    int weight = 10;
    for (char character : body)
        weighted_sum += digit_value(character) * weight--;
    return isbn10_check_value_of_sum(weighted_sum);
}

// The weight of a body's character at position: 10 for the first, down to 2
// for the last.
constexpr int isbn10_weight(std::size_t position)
{
    return static_cast<int>(isbn10_body_size + 1 - position);
}

// The weights, 10 for the first character down to 2 for the last, summed.
inline constexpr int isbn10_weights_sum = [] {
    int sum = 0;
    for (int weight = 2; weight <= static_cast<int>(isbn10_body_size) + 1; ++weight)
        sum += weight;
    return sum;
}();

// The largest weighted sum of a body of digits, all nines.
inline constexpr int isbn10_largest_digit_sum = 9 * isbn10_weights_sum;

// What weighs a body's first eight codes in two multiplications: the mask
// of every other byte, which keeps positions 0, 2, 4, 6, and the weights of
// those positions and of the ones behind them (1, 3, 5, 7), from the top
// lane down.
inline constexpr std::uint64_t isbn10_every_other_byte = 0x00FF00FF00FF00FF;
inline constexpr std::uint64_t isbn10_even_weights = 0x000A000800060004;
inline constexpr std::uint64_t isbn10_odd_weights = 0x0009000700050003;

// The codes of a body's first eight bytes weighted (10 down to 3) and
// summed, given as one number, the first in the lowest byte, and the
// weighing's constants, which a loop may hold in registers
// (check_of_digits_and_weights_held).  Eight codes are weighted at once:
// each multiplication sums four products in the top 16 bits of a 64-bit
// number.
constexpr std::uint64_t isbn10_first_eight_codes_sum(std::uint64_t first_eight,
                                                     std::uint64_t every_other_byte,
                                                     std::uint64_t even_weights,
                                                     std::uint64_t odd_weights)
{
    const std::uint64_t even = first_eight & every_other_byte;
    const std::uint64_t odd = (first_eight >> 8) & every_other_byte;
    return (even * even_weights + odd * odd_weights) >> 48;
}

constexpr std::uint64_t isbn10_first_eight_codes_sum(std::uint64_t first_eight)
{
    return isbn10_first_eight_codes_sum(first_eight, isbn10_every_other_byte, isbn10_even_weights,
                                        isbn10_odd_weights);
}

// The weight of a body's ninth byte.
inline constexpr int isbn10_ninth_weight = 2;

// The codes of a body of nine digits weighted and summed, given the first
// eight as one number, the first in the lowest byte, and the ninth.  The
// codes are weighted rather than the digits' values; what the codes add,
// the code of 0 times the weights, is taken off where the sum is used, which
// folds it into an address.
constexpr std::uint64_t isbn10_digit_codes_sum(std::uint64_t first_eight, char ninth)
{
    return isbn10_first_eight_codes_sum(first_eight) +
           std::uint64_t{static_cast<unsigned char>(ninth)} * isbn10_ninth_weight;
}

// What the codes of a body of zeros add.
inline constexpr std::uint64_t isbn10_zero_codes_sum = std::uint64_t{'0'} * isbn10_weights_sum;

// No lane of those products, each at most the largest code times the
// weights that it gathers, can reach 16 bits and carry into the next.
static_assert(0xFF * (10 + 8 + 6 + 4) + 0xFF * (9 + 7 + 5 + 3) < 1 << 16);
static_assert((10 + 8 + 6 + 4) + (9 + 7 + 5 + 3) + isbn10_ninth_weight == isbn10_weights_sum);

// The least and the largest weighted sum of nine bytes: of 0x80 and of 0x7F
// throughout.
inline constexpr int isbn10_least_sum = (-0x80 - '0') * isbn10_weights_sum;
inline constexpr int isbn10_largest_sum = (0x7F - '0') * isbn10_weights_sum;

// The longest text of a check character, "21".
inline constexpr std::size_t longest_check_character = 2;

// The text written for a check value from 1 to 21: X for 10, the digit 0 for
// 11, and the value in decimal otherwise.
constexpr std::string_view check_character(int check_value)
{
    // longest_check_character bytes for every value from 0 on, the one-byte
    // texts padded, so that finding a text takes no load but its own.
    constexpr std::string_view texts = "  1 2 3 4 5 6 7 8 9 X 0 12131415161718192021";
    const auto value = static_cast<std::size_t>(check_value);
    return {texts.data() + longest_check_character * value, value >= 12 ? 2u : 1u};
}

// The number of the weighted sums that nine bytes can have.
inline constexpr std::size_t isbn10_sums = std::size_t{isbn10_largest_sum - isbn10_least_sum} + 1;

// A byte's digit value times the weight of its position in a body, less, at
// the first position, the least sum: so the nine summed give the body's
// weighted sum less the least, from 0 to isbn10_sums - 1, a table's index,
// in one addition a byte.
constexpr std::int32_t isbn10_weighted_value(std::size_t position, char character)
{
    return digit_value(character) * isbn10_weight(position) -
           (position == 0 ? isbn10_least_sum : 0);
}

// The check value of every weighted sum of nine bytes, by the sum less the
// least: the division by 11 done once for each sum, not for each word.
inline constexpr auto isbn10_check_values_by_sum = [] {
    std::array<std::uint8_t, isbn10_sums> values{};
    for (std::size_t at = 0; at < values.size(); ++at)
        values[at] = static_cast<std::uint8_t>(
            isbn10_check_value_of_sum(static_cast<int>(at) + isbn10_least_sum));
    return values;
}();

// The largest check value, 21: 11 less the most negative remainder.
inline constexpr int isbn10_largest_check_value = 21;

// The check characters of bodies of nine decimal digits, by their weighted
// sums: for digits a check character is always one byte, and the division by
// 11 is done once for every sum there can be, not once for every body.
inline constexpr auto digit_check_characters = [] {
    std::array<char, isbn10_largest_digit_sum + 1> characters{};
    for (std::size_t sum = 0; sum < characters.size(); ++sum)
        characters[sum] = check_character(11 - static_cast<int>(sum % 11)).front();
    return characters;
}();

// The check character of a body of nine decimal digits, given the first
// eight as one number, the first in the lowest byte, and the ninth.
constexpr char isbn10_digit_check_character(std::uint64_t first_eight, char ninth)
{
    return digit_check_characters[static_cast<std::size_t>(
        isbn10_digit_codes_sum(first_eight, ninth) - isbn10_zero_codes_sum)];
}

} // namespace folvane
