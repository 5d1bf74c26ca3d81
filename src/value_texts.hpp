// The value texts of the general path: the decimal text of each byte's
// digit value with its weighted value at each position, the place of each
// sum's check character and trailer, and the texts of the zeros behind a
// short word, made once for each length.
#pragma once

#include "chunk.hpp"
#include "dialogue_text.hpp"
#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace folvane {

// The check character and trailer of each check value lie in an entry of
// check_entry_size bytes at the value's place (checks_and_trailers), and
// a sum's entry is given by its offset in eighths, which fits in a byte:
// the one scaled address that reads the entry then takes it as it is,
// where the check value itself takes a copy and a shift first.
inline constexpr std::size_t check_entry_size = 64;
inline constexpr std::size_t check_entry_scale = 8;

constexpr std::uint8_t check_entry_eighths(int check_value)
{
    return static_cast<std::uint8_t>(static_cast<std::size_t>(check_value) * check_entry_size /
                                     check_entry_scale);
}
static_assert(std::size_t{isbn10_largest_check_value} * check_entry_size / check_entry_scale <=
              0xFF);

// The decimal text of every byte's digit value, "-176" to "79", padded to
// longest_value_text bytes so that each is copied whole, and apart from
// them their lengths, as wide as an offset into the output, so that each is
// added to one straight from the table: one instruction, where a narrower
// length in the text's entry takes g++ two.  Beside them, each byte's
// weighted value at each position (isbn10_weighted_value), added to the
// sum straight from the table too, and each sum's check entry in eighths
// (check_entry_eighths): the four in one table, which one register finds,
// where the check values' table of their own took an address of its own.
// Each text is copied as the sixteen bytes from its start (the texts behind
// it written over by the next), so the last is followed by room for them.
struct value_texts_by_code {
    std::array<std::array<char, longest_value_text>, 256> texts{};
    std::array<char, sizeof(chunk16) - longest_value_text> read_behind_last_text{};
    std::array<std::size_t, 256> sizes{};
    std::array<std::array<std::int32_t, 256>, isbn10_body_size> weighted_values{};
    std::array<std::uint8_t, isbn10_sums> check_entries_by_sum{};
};

inline constexpr auto value_texts = [] {
    value_texts_by_code table;
    for (std::size_t code = 0; code < table.texts.size(); ++code) {
        std::array<char, longest_value_text> &text = table.texts[code];
        std::size_t &size = table.sizes[code];
        const int value = digit_value(static_cast<char>(code));
        if (value < 0)
            text[size++] = '-';
        const int magnitude = value < 0 ? -value : value;
        for (int power : {100, 10})
            if (magnitude >= power)
                text[size++] = static_cast<char>('0' + magnitude / power % 10);
        text[size++] = static_cast<char>('0' + magnitude % 10);
        for (std::size_t position = 0; position < isbn10_body_size; ++position)
            table.weighted_values[position][code] =
                isbn10_weighted_value(position, static_cast<char>(code));
    }
    for (std::size_t sum = 0; sum < isbn10_sums; ++sum)
        table.check_entries_by_sum[sum] = check_entry_eighths(isbn10_check_values_by_sum[sum]);
    return table;
}();

// The texts of the zeros behind a word of so many bytes, up to the ninth
// (zero bytes, whose value text is "-48", as a start holds them behind a
// shorter word), one after the other, padded to whole chunks, their length
// and their weighted values' sum: one copy and two constants to add, where
// each zero apart takes a byte's five instructions.
template <std::size_t word_size>
inline constexpr auto zeros_behind = [] {
    constexpr std::size_t zeros = isbn10_body_size - word_size;
    constexpr std::size_t chunks = (zeros * value_texts.sizes[0] - 1) / sizeof(chunk16) + 1;
    struct texts_of_zeros {
        std::array<char, chunks * sizeof(chunk16)> texts{};
        std::size_t size = 0;
        std::uint32_t sum = 0;
    } behind;
    for (std::size_t i = word_size; i < isbn10_body_size; ++i) {
        const std::array<char, longest_value_text> &text = value_texts.texts[0];
        std::copy_n(text.begin(), value_texts.sizes[0], behind.texts.begin() + behind.size);
        behind.size += value_texts.sizes[0];
        behind.sum += static_cast<std::uint32_t>(value_texts.weighted_values[i][0]);
    }
    return behind;
}();

// The weighted values' sum of the zeros behind a word of so many bytes,
// none behind one of nine: the sum that a result starts from, so that the
// zeros' take no addition of their own.
template <std::size_t word_size>
constexpr std::uint32_t zeros_behind_sum()
{
    if constexpr (word_size < isbn10_body_size)
        return zeros_behind<word_size>.sum;
    return 0;
}

} // namespace folvane
