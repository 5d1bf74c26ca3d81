// What a digit word looks like: the tests of nine digits, alone and with
// white space behind them, and a word's shape, with the white space behind
// it and the next word's first byte.  Files are mostly made of words of one
// shape, and a word of the last one's shape needs no other test: its end and
// the next word's start are known without a search.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace folvane {

// A range for each of sixteen bytes, from its byte of first to that plus its
// byte of width (bytes_in_ranges).
struct byte_ranges {
    chunk16 first;
    chunk16 width;
};

// Nine digits, then any bytes: the ranges of a digit word's first sixteen.
inline constexpr byte_ranges nine_digits_then_any = {
    {'0', '0', '0', '0', '0', '0', '0', '0', '0'},
    {9, 9, 9, 9, 9, 9, 9, 9, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

inline bool begins_with_nine_digits(chunk16 bytes)
{
    return bytes_in_ranges(bytes, nine_digits_then_any.first, nine_digits_then_any.width);
}

// A byte is a digit when, with the bits of '0' flipped, it is below 10:
// adding 0x76 then leaves its top bit clear.  A byte at 0x80 or above, whose
// sum could carry into the next, is caught by its own top bit.  The test is
// the same in either byte order.
constexpr bool is_made_of_eight_digits(std::uint64_t bytes)
{
    const std::uint64_t values = bytes ^ 0x3030303030303030;
    return (((values + 0x7676767676767676) | values) & 0x8080808080808080) == 0;
}

// Whether the nine bytes at p, of which no more need be readable, are
// digits.
inline bool begins_with_nine_digits(const char *p)
{
    return is_made_of_eight_digits(load_eight_in_machine_order(p)) && is_digit(p[8]);
}

// The white space flags of the last eight of sixteen bytes that are nine
// digits, then white space.
inline constexpr std::uint64_t nine_digits_then_white_flags = 0xFFFF'FFFF'FFFF'FF00;

// Nine digits, then white space from tab to carriage return: the first
// sixteen bytes of a nine-digit line before blank lines.
inline constexpr byte_ranges nine_digits_then_line_ends = {
    {'0', '0', '0', '0', '0', '0', '0', '0', '0', '\t', '\t', '\t', '\t', '\t', '\t', '\t'},
    {9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 4, 4, 4, 4, 4, 4}};

inline bool is_nine_digits_then_line_ends(chunk16 bytes)
{
    return bytes_in_ranges(bytes, nine_digits_then_line_ends.first,
                           nine_digits_then_line_ends.width);
}

// Whether the sixteen bytes are nine digits, then white space: a nine-digit
// word whose white space goes on past them, as in front of blank lines.
// Line ends are told by one range for each byte, as the shapes tell them;
// other white space by the white space flags.
inline bool is_nine_digits_then_white_space(chunk16 bytes)
{
    return is_nine_digits_then_line_ends(bytes) ||
           (begins_with_nine_digits(bytes) &&
            last_eight_in_text_order(white_space_flags(bytes)) == nine_digits_then_white_flags);
}

// A range for each of the sixteen bytes from a word's start, given by its
// first byte and its width less one: digits, the white bytes from tab to
// carriage return (so that tab-separated lines and LF lines share a shape),
// a space, any byte but those from tab to space, or any byte.
class word_shape {
  public:
    // The shape of a word of digits followed by white_space, then the next
    // word's first byte, which shows that the white space ends there:
    // fifteen bytes at most before that byte.
    word_shape(std::size_t digits, std::string_view white_space);
    word_shape() : word_shape(isbn10_body_size, "\n") {}

    // From a word's start to the next word's.
    [[nodiscard]] std::size_t length() const { return length_; }

    // Whether a word's first sixteen bytes fit.
    [[nodiscard]] bool fits(chunk16 bytes) const { return bytes_in_ranges(bytes, first_, width_); }

    // The same as bits, one for each of the sixteen bytes, set where the
    // byte fits: every shape begins with nine digits, so that where a word
    // does not fit, its first nine bits tell whether it begins with nine
    // digits with no test of its own (fits_all, begins_with_nine_digits).
    [[nodiscard]] std::uint32_t fit_bits(chunk16 bytes) const
    {
        return bits_in_ranges(bytes, first_, width_);
    }
    static bool fits_all(std::uint32_t fit_bits) { return fit_bits == all_bytes_fit; }
    static bool begins_with_nine_digits(std::uint32_t fit_bits)
    {
        return (fit_bits & nine_bytes_fit) == nine_bytes_fit;
    }

    // The shape of the word from word to word_end, whose first nine bytes
    // are digits, with the white space up to next: none unless the rest of
    // the word is digits too and the next word's first byte lies within
    // sixteen bytes of its start.  The sixteen bytes at word must be
    // readable.
    static std::optional<word_shape> of_word(const char *word, const char *word_end,
                                             const char *next);

    // The shape of a word of digits digits, nine to fourteen, then white
    // space from tab to carriage return up to length, fifteen at most, as
    // lines of one number are: two loads from a table, where of_word makes
    // the ranges byte by byte.
    static word_shape of_line(std::size_t digits, std::size_t length);

    // Whether a word whose white space ends at next may fit a shape that
    // of_line gives: none where that white space's last byte is a space, as
    // behind the first of two numbers on a line, so that one load spares it
    // the lookup and its test.
    static bool may_be_a_line(const char *next) { return next[-1] != ' '; }

  private:
    friend class shape_pair;

    // The shape of the sixteen bytes given, whose first digits bytes are
    // digits, then white space up to length, then the next word.
    word_shape(chunk16 bytes, std::size_t digits, std::size_t length);

    static constexpr std::uint32_t all_bytes_fit = (1U << sizeof(chunk16)) - 1;
    static constexpr std::uint32_t nine_bytes_fit = (1U << isbn10_body_size) - 1;

    chunk16 first_{};
    chunk16 width_{};
    std::size_t length_ = 0;
};

// Built with a few operations on whole vectors, since a loop that sets their
// elements one at a time copies them whole for every element.
inline word_shape::word_shape(chunk16 bytes, std::size_t digits, std::size_t length)
    : length_(length)
{
    assert(digits >= isbn10_body_size); // which begins_with_nine_digits holds to
    constexpr chunk16 at = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto digits_end = static_cast<unsigned char>(digits);
    const auto next = static_cast<unsigned char>(length);
    const auto digit = at < digits_end;
    const auto beyond = at > next;
    const auto space = bytes == ' ';
    const chunk16 white_first = space ? chunk16{} + ' ' : chunk16{} + '\t';
    const chunk16 white_width = space ? chunk16{} : chunk16{} + ('\r' - '\t');
    const chunk16 fixed_first = digit ? chunk16{} + '0' : beyond ? chunk16{} : white_first;
    const chunk16 fixed_width = digit    ? chunk16{} + ('9' - '0')
                                : beyond ? chunk16{} + 0xFF
                                         : white_width;
    // The next word's first byte: any from '!' round to backspace, which
    // leaves out the white space, so that a word of any kind may follow.
    first_ = at == next ? chunk16{} + '!' : fixed_first;
    width_ = at == next ? chunk16{} + ('\b' - '!' + 256) : fixed_width;
}

// The ranges of every shape that of_line gives, by digits less nine and by
// length, as bytes: the first bytes, then the widths.
inline constexpr auto line_shape_ranges = [] {
    constexpr std::size_t size = sizeof(chunk16);
    using ranges_bytes = std::array<unsigned char, sizeof(chunk16) * 2>;
    std::array<std::array<ranges_bytes, size>, size - isbn10_body_size> table{};
    for (std::size_t digits = isbn10_body_size; digits < size; ++digits) {
        for (std::size_t length = digits + 1; length < size; ++length) {
            ranges_bytes &ranges = table[digits - isbn10_body_size][length];
            for (std::size_t at = 0; at < size; ++at) {
                const bool digit = at < digits;
                const bool white = !digit && at < length;
                const bool next = at == length;
                ranges[at] = digit ? '0' : white ? '\t' : next ? '!' : 0;
                ranges[size + at] = digit   ? 9
                                    : white ? '\r' - '\t'
                                    : next  ? '\b' - '!' + 256
                                            : 0xFF;
            }
        }
    }
    return table;
}();

inline word_shape word_shape::of_line(std::size_t digits, std::size_t length)
{
    const auto &ranges = line_shape_ranges[digits - isbn10_body_size][length];
    word_shape shape;
    shape.first_ = load_sixteen(reinterpret_cast<const char *>(ranges.data()));
    shape.width_ = load_sixteen(reinterpret_cast<const char *>(ranges.data() + sizeof(chunk16)));
    shape.length_ = length;
    return shape;
}

inline word_shape::word_shape(std::size_t digits, std::string_view white_space)
    : word_shape(
          [&] {
              std::array<char, sizeof(chunk16)> bytes{};
              std::fill_n(bytes.begin(), digits, '0');
              std::copy(white_space.begin(), white_space.end(), bytes.begin() + digits);
              bytes[digits + white_space.size()] = '0';
              return load_sixteen(bytes.data());
          }(),
          digits, digits + white_space.size())
{
}

inline std::optional<word_shape> word_shape::of_word(const char *word, const char *word_end,
                                                     const char *next)
{
    if (next - word >= static_cast<std::ptrdiff_t>(sizeof first_) ||
        !std::all_of(word + isbn10_body_size, word_end, is_digit))
        return std::nullopt;
    return word_shape(load_sixteen(word), static_cast<std::size_t>(word_end - word),
                      static_cast<std::size_t>(next - word));
}

} // namespace folvane
