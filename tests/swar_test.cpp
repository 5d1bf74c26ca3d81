// The fast path's byte tricks against their plain per-byte definitions, on
// every byte value at every position, and its searches against byte loops.
#include "byte_classes.hpp"
#include "chunk.hpp"
#include "digit_check.hpp"
#include "isbn10.hpp"
#include "long_shapes.hpp"
#include "marked_input.hpp"
#include "support/memory_streams.hpp"
#include "white_space_search.hpp"
#include "word_of_length.hpp"
#include "word_shape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLVANE_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FOLVANE_TEST_ADDRESS_SANITIZER 1
#endif
#ifdef FOLVANE_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace std::literals;

bool plain_digit(unsigned char code)
{
    return code >= '0' && code <= '9';
}

bool plain_white_space(unsigned char code)
{
    return code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r' ||
           code == ' ';
}

// Sixteen readable bytes: the text, then zero bytes, as behind the input.
std::array<char, 16> sixteen(std::string_view text)
{
    std::array<char, 16> bytes{};
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    return bytes;
}

TEST(byte_classes, agree_with_their_plain_definitions_on_every_byte)
{
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<char>(code);
        EXPECT_EQ(folvane::is_digit(c), plain_digit(static_cast<unsigned char>(code))) << code;
        EXPECT_EQ(folvane::is_white_space(c), plain_white_space(static_cast<unsigned char>(code)))
            << code;
    }
}

// Nine digits with every byte value put in at each position in turn: the
// words are digits exactly when the byte put in is one.
TEST(digit_words, are_told_by_every_byte_at_every_position)
{
    for (std::size_t position = 0; position < 9; ++position) {
        for (int code = 0; code < 256; ++code) {
            std::array<char, 16> bytes = sixteen("123456789");
            bytes[position] = static_cast<char>(code);
            const bool digits = plain_digit(static_cast<unsigned char>(code));
            SCOPED_TRACE("byte " + std::to_string(code) + " at " + std::to_string(position));
            EXPECT_EQ(folvane::begins_with_nine_digits(bytes.data()), digits);
            EXPECT_EQ(folvane::begins_with_nine_digits(folvane::load_sixteen(bytes.data())),
                      digits);
            if (position < 8) {
                EXPECT_EQ(folvane::is_made_of_eight_digits(
                              folvane::load_eight_in_machine_order(bytes.data())),
                          digits);
            }
        }
    }
}

TEST(halves, hold_their_first_byte_lowest_on_either_byte_order)
{
    std::array<char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i + 1);
    const folvane::chunk16 chunk = folvane::load_sixteen(bytes.data());
    EXPECT_EQ(folvane::first_eight_in_text_order(chunk), 0x0807060504030201u);
    EXPECT_EQ(folvane::last_eight_in_text_order(chunk), 0x100F0E0D0C0B0A09u);
}

// Every byte value at every position, among bytes that are no white space,
// with the constants made at each test and held from before a loop.
TEST(white_space_flags, mark_every_white_byte_and_only_those)
{
    const auto held_white_space_bits = folvane::white_space_bits_held();
    for (std::size_t position = 0; position < 16; ++position) {
        for (int code = 0; code < 256; ++code) {
            std::array<char, 16> bytes{};
            bytes.fill('7');
            bytes[position] = static_cast<char>(code);
            const folvane::chunk16 flags =
                folvane::white_space_flags(folvane::load_sixteen(bytes.data()));
            const bool white = plain_white_space(static_cast<unsigned char>(code));
            for (std::size_t i = 0; i < 16; ++i)
                ASSERT_EQ(flags[i], i == position && white ? 0xFF : 0)
                    << "byte " << code << " at " << position << ", flag " << i;
            ASSERT_EQ(folvane::white_space_bits(folvane::load_sixteen(bytes.data())),
                      white ? 1U << position : 0U)
                << "byte " << code << " at " << position;
            ASSERT_EQ(held_white_space_bits(folvane::load_sixteen(bytes.data())),
                      white ? 1U << position : 0U)
                << "byte " << code << " at " << position << ", held";
            const std::size_t expected = white ? position : 16;
            ASSERT_EQ(folvane::first_white_space_at(folvane::load_sixteen(bytes.data())), expected)
                << "byte " << code << " at " << position;
        }
    }
    // The first of several.
    const std::array<char, 16> bytes = sixteen("12345678901\t \n");
    EXPECT_EQ(folvane::first_white_space_at(folvane::load_sixteen(bytes.data())), 11u);
}

// Every byte value at every position: flagged just where it is at most
// the space, as every white byte is, which the test of a word's length
// rests on.
TEST(at_most_space_flags, mark_every_byte_up_to_the_space_and_so_every_white_byte)
{
    for (std::size_t position = 0; position < 16; ++position) {
        for (int code = 0; code < 256; ++code) {
            std::array<char, 16> bytes{};
            bytes.fill('!');
            bytes[position] = static_cast<char>(code);
            const folvane::chunk16 flags =
                folvane::at_most_space_flags(folvane::load_sixteen(bytes.data()));
            for (std::size_t i = 0; i < 16; ++i)
                ASSERT_EQ(flags[i], i == position && code <= ' ' ? 0xFF : 0)
                    << "byte " << code << " at " << position << ", flag " << i;
            if (plain_white_space(static_cast<unsigned char>(code))) {
                ASSERT_LE(code, ' ');
            }
        }
    }
}

// The same for the scores, which are 251 or more just where the byte is
// white space, and for the skip's hits among them, set just where it is not.
TEST(white_space_scores, reach_251_on_every_white_byte_and_only_those)
{
    for (std::size_t position = 0; position < 16; ++position) {
        for (int code = 0; code < 256; ++code) {
            for (const char other : {'7', ' '}) {
                std::array<char, 16> bytes{};
                bytes.fill(other);
                bytes[position] = static_cast<char>(code);
                const folvane::chunk16 chunk = folvane::load_sixteen(bytes.data());
                const folvane::chunk16 scores = folvane::white_space_scores(chunk);
                const folvane::chunk16 hits = folvane::other_than_white_space_search::hits(scores);
                for (std::size_t i = 0; i < 16; ++i) {
                    const bool white = plain_white_space(static_cast<unsigned char>(bytes[i]));
                    ASSERT_EQ(scores[i] >= 251, white)
                        << "byte " << code << " at " << position << ", score " << i;
                    ASSERT_EQ(hits[i] != 0, !white)
                        << "byte " << code << " at " << position << ", hit " << i;
                }
            }
        }
    }
}

// Every byte value at every position, among bytes just above a space and
// far above it: the least bytes of several chunks may hold white space just
// where one of them is no greater than a space, by SSE2's addition where
// there is one and by its plain twin.
TEST(may_hold_white_space, just_where_a_byte_is_no_greater_than_a_space)
{
    for (std::size_t position = 0; position < 16; ++position) {
        for (int code = 0; code < 256; ++code) {
            for (const char other : {'!', '\xff'}) {
                std::array<char, 16> bytes{};
                bytes.fill(other);
                bytes[position] = static_cast<char>(code);
                const folvane::chunk16 least = folvane::load_sixteen(bytes.data());
                const bool may = code <= ' ';
                ASSERT_EQ(folvane::may_hold_white_space(least), may)
                    << "byte " << code << " at " << position;
                ASSERT_EQ(folvane::may_hold_white_space_portably(least), may)
                    << "byte " << code << " at " << position;
            }
        }
    }
}

// Every pattern of eight byte flags, and of eight bits: the first set, and
// the first clear behind it, where a byte loop finds them, and the flags as
// bits.
TEST(byte_flags, first_set_and_first_clear_behind_it_agree_with_a_byte_loop)
{
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        std::uint64_t flags = 0;
        for (unsigned i = 0; i < 8; ++i)
            if ((pattern >> i & 1) != 0)
                flags |= std::uint64_t{0xFF} << (8 * i);
        std::size_t first_set = 0;
        while (first_set < 8 && (pattern >> first_set & 1) == 0)
            ++first_set;
        std::size_t clear_behind = first_set;
        while (clear_behind < 8 && (pattern >> clear_behind & 1) != 0)
            ++clear_behind;
        if (pattern != 0) {
            ASSERT_EQ(folvane::first_set_byte_at(flags), first_set) << pattern;
        }
        ASSERT_EQ(folvane::bits_of_flags(flags), pattern);
        const std::uint64_t behind = folvane::first_clear_behind_first_set(flags);
        const std::uint8_t bits_behind =
            folvane::first_clear_behind_first_set(static_cast<std::uint8_t>(pattern));
        ASSERT_EQ(bits_behind == 0, behind == 0) << pattern;
        if (bits_behind != 0) {
            ASSERT_EQ(static_cast<std::size_t>(std::countr_zero(bits_behind)), clear_behind)
                << pattern;
        }
        ASSERT_EQ(behind == 0, first_set == 8 || clear_behind == 8) << pattern;
        if (behind != 0) {
            ASSERT_EQ(folvane::first_set_byte_at(behind), clear_behind) << pattern;
        }
    }
}

// Every lowest set bit of 32, under every pattern of the bits above it that
// a few masks make: where first_set_bit_at finds it, against a bit loop.
TEST(first_set_bit_at, agrees_with_a_bit_loop_at_every_lowest_bit)
{
    constexpr std::array<std::uint32_t, 5> above{0, ~0U, 0x5555'5555U, 0xAAAA'AAAAU, 0x8000'0001U};
    for (unsigned lowest = 0; lowest < 32; ++lowest) {
        for (const std::uint32_t pattern : above) {
            const std::uint32_t bits = (pattern | 1U) << lowest;
            std::size_t first_set = 0;
            while ((bits >> first_set & 1) == 0)
                ++first_set;
            ASSERT_EQ(folvane::first_set_bit_at(bits), first_set) << bits;
        }
    }
}

// Every pattern of sixteen byte flags: as bits, by the mask of SSE2 where
// there is one and by its plain twin, whether any is set and where the first
// set one lies, against the pattern itself.
TEST(byte_flags, of_a_chunk_are_its_pattern_as_bits)
{
    for (std::uint32_t pattern = 0; pattern < 1U << 16; ++pattern) {
        folvane::chunk16 flags{};
        for (std::size_t i = 0; i < 16; ++i)
            flags[i] = (pattern >> i & 1) != 0 ? 0xFF : 0;
        ASSERT_EQ(folvane::bits_of_flags(flags), pattern);
        ASSERT_EQ(folvane::bits_of_flags_portably(flags), pattern);
        ASSERT_EQ(folvane::any_flag_set(flags), pattern != 0) << pattern;
        const auto first_set =
            static_cast<std::size_t>(pattern == 0 ? 16 : std::countr_zero(pattern));
        ASSERT_EQ(folvane::first_set_flag_at(flags), first_set) << pattern;
    }
}

// Each byte in its own range, one range of each kind at each position, and
// every byte value tried there.
TEST(bytes_in_ranges, holds_each_byte_to_its_own_range)
{
    struct range {
        unsigned char first, width;
    };
    constexpr std::array<range, 5> ranges = {{{'0', 9}, {'\t', 4}, {' ', 0}, {0, 255}, {250, 10}}};
    for (std::size_t position = 0; position < 16; ++position) {
        for (const range r : ranges) {
            folvane::chunk16 first{};
            folvane::chunk16 width{};
            first[position] = r.first;
            width[position] = r.width;
            for (int code = 0; code < 256; ++code) {
                folvane::chunk16 bytes{};
                bytes[position] = static_cast<unsigned char>(code);
                const bool inside = static_cast<unsigned char>(code - r.first) <= r.width;
                ASSERT_EQ(folvane::bytes_in_ranges(bytes, first, width), inside)
                    << "byte " << code << " at " << position << " in " << int{r.first} << "+"
                    << int{r.width};
                ASSERT_EQ(folvane::bytes_in_ranges_portably(bytes, first, width), inside)
                    << "byte " << code << " at " << position << " in " << int{r.first} << "+"
                    << int{r.width} << ", portably";
                // The others are zeros in ranges of zero alone.
                const std::uint32_t others = 0xFFFFU & ~(1U << position);
                ASSERT_EQ(folvane::bits_in_ranges(bytes, first, width), inside ? 0xFFFFU : others)
                    << "byte " << code << " at " << position << " in " << int{r.first} << "+"
                    << int{r.width} << ", as bits";
                // Two chunks, the range in the first or the second, the other
                // chunk's bytes each in a range of its own.
                const folvane::chunk16 any_width = folvane::chunk16{} + 0xFF;
                const folvane::chunk16 neighbour = bytes + 1;
                const folvane::chunk16 second = bytes;
                const folvane::chunk16 second_first = first;
                const folvane::chunk16 second_width = width;
                ASSERT_EQ(folvane::bytes_in_ranges(bytes, first, width, neighbour,
                                                   folvane::chunk16{}, any_width),
                          inside)
                    << "byte " << code << " at " << position << ", first of two";
                ASSERT_EQ(folvane::bytes_in_ranges(neighbour, folvane::chunk16{}, any_width, second,
                                                   second_first, second_width),
                          inside)
                    << "byte " << code << " at " << position << ", second of two";
            }
        }
    }
}

// Nine digits, then seven bytes of white space of each kind, with every
// byte value put in at each position in turn: they are nine digits and
// white space exactly when the byte put in is what its position asks for.
TEST(is_nine_digits_then_white_space, agrees_with_its_plain_definition_on_every_byte)
{
    for (std::string_view white : {"\n\n\n\n\n\n\n", "\r\n\r\n\r\n\r", "       ", " \t\n\v\f\r "}) {
        const std::array<char, 16> text = sixteen(std::string("030640615").append(white));
        EXPECT_TRUE(folvane::is_nine_digits_then_white_space(folvane::load_sixteen(text.data())));
        for (std::size_t position = 0; position < 16; ++position) {
            for (int code = 0; code < 256; ++code) {
                std::array<char, 16> bytes = text;
                bytes[position] = static_cast<char>(code);
                const auto byte = static_cast<unsigned char>(code);
                ASSERT_EQ(
                    folvane::is_nine_digits_then_white_space(folvane::load_sixteen(bytes.data())),
                    position < 9 ? plain_digit(byte) : plain_white_space(byte))
                    << "byte " << code << " at " << position << " before " << white[0] + 0;
            }
        }
    }
}

// What a byte of a word of digits, digits bytes long, then white_space,
// then the next word may be for the word to have that shape.
bool plain_fit(std::size_t digits, std::string_view white_space, std::size_t position,
               unsigned char code)
{
    if (position < digits)
        return plain_digit(code);
    // The next word's first byte: none from tab to space, which leaves out
    // every white byte.
    if (position == digits + white_space.size())
        return code < '\t' || code > ' ';
    if (position > digits + white_space.size())
        return true;
    const char white = white_space[position - digits];
    return white == ' ' ? code == ' ' : code >= '\t' && code <= '\r';
}

std::string shape_text(std::size_t digits, std::string_view white_space)
{
    return std::string(digits, '7') + std::string(white_space) + "7";
}

// Every shape that a word of digits can set: nine to fourteen digits, then
// white space of each kind, alone and mixed, up to the sixteenth byte.
std::vector<std::pair<std::size_t, std::string>> every_shape()
{
    std::vector<std::pair<std::size_t, std::string>> shapes;
    const std::vector<std::string> white_spaces = {
        "\n", "\r\n", "\t", " ", "\v", "\f", " \t", "\t ", "\n\n", "\r\n\r\n", "  \n", " \r\n "};
    for (std::size_t digits = 9; digits <= 14; ++digits)
        for (const std::string &white : white_spaces)
            if (digits + white.size() < 16)
                shapes.emplace_back(digits, white);
    return shapes;
}

TEST(word_shape, fits_a_byte_where_its_plain_definition_does)
{
    for (const auto &[digits, white] : every_shape()) {
        const folvane::word_shape shape(digits, white);
        EXPECT_EQ(shape.length(), digits + white.size());
        const std::string text = shape_text(digits, white);
        EXPECT_TRUE(shape.fits(folvane::load_sixteen(sixteen(text).data()))) << text;
        for (std::size_t position = 0; position < 16; ++position) {
            for (int code = 0; code < 256; ++code) {
                std::array<char, 16> bytes = sixteen(text);
                bytes[position] = static_cast<char>(code);
                const folvane::chunk16 chunk = folvane::load_sixteen(bytes.data());
                const bool fits =
                    plain_fit(digits, white, position, static_cast<unsigned char>(code));
                ASSERT_EQ(shape.fits(chunk), fits)
                    << digits << " digits, white space of " << white.size() << ", byte " << code
                    << " at " << position;
                // Its bits tell the same, and whether the word begins with
                // nine digits, as a word that fits no shape is told.
                const std::uint32_t fit = shape.fit_bits(chunk);
                ASSERT_EQ(folvane::word_shape::fits_all(fit), fits) << code << " at " << position;
                ASSERT_EQ(folvane::word_shape::begins_with_nine_digits(fit),
                          folvane::begins_with_nine_digits(chunk))
                    << code << " at " << position;
            }
        }
    }
}

// A word sets the shape that it has, as the constructor gives it, and none
// when it or its white space is too long, or it has other bytes than digits.
TEST(word_shape, of_a_word_is_the_one_it_has_or_none)
{
    for (const auto &[digits, white] : every_shape()) {
        const std::array<char, 16> bytes = sixteen(shape_text(digits, white));
        const char *word = bytes.data();
        const auto shape =
            folvane::word_shape::of_word(word, word + digits, word + digits + white.size());
        ASSERT_TRUE(shape.has_value()) << digits << " digits, white space of " << white.size();
        EXPECT_EQ(shape->length(), digits + white.size());
        for (std::size_t position = 0; position < 16; ++position) {
            std::array<char, 16> other = bytes;
            other[position] = other[position] == '7' ? 'x' : '7';
            const folvane::chunk16 chunk = folvane::load_sixteen(other.data());
            EXPECT_EQ(shape->fits(chunk), folvane::word_shape(digits, white).fits(chunk));
        }
    }
    constexpr std::string_view long_word = "777777777777777\n7";
    constexpr std::string_view other_bytes = "123456789a\n7";
    std::array<char, 32> bytes{};
    std::memcpy(bytes.data(), long_word.data(), long_word.size());
    EXPECT_FALSE(folvane::word_shape::of_word(bytes.data(), bytes.data() + 15, bytes.data() + 16));
    std::memcpy(bytes.data(), other_bytes.data(), other_bytes.size());
    EXPECT_FALSE(folvane::word_shape::of_word(bytes.data(), bytes.data() + 10, bytes.data() + 11));
}

// A pair of shapes fits 32 bytes just where the first shape fits their start
// and the second the bytes from the first's length on, every byte of
// either's text changed at every position.
TEST(shape_pair, fits_where_its_two_shapes_do)
{
    const auto shapes = every_shape();
    for (std::size_t i = 0; i < shapes.size(); i += 3) {
        for (std::size_t j = 1; j < shapes.size(); j += 4) {
            const auto &[first_digits, first_white] = shapes[i];
            const auto &[second_digits, second_white] = shapes[j];
            const folvane::word_shape first(first_digits, first_white);
            const folvane::word_shape second(second_digits, second_white);
            const folvane::shape_pair pair(first, second);
            ASSERT_TRUE(pair.fits_any());
            ASSERT_EQ(pair.first_length(), first.length());
            ASSERT_EQ(pair.length(), first.length() + second.length());
            std::array<char, 48> text{};
            std::string words(first_digits, '7');
            words.append(first_white).append(second_digits, '3').append(second_white) += '7';
            std::copy(words.begin(), words.end(), text.begin());
            for (std::size_t position = 0; position < 32; ++position) {
                for (int code = 0; code < 256; ++code) {
                    std::array<char, 48> bytes = text;
                    bytes[position] = static_cast<char>(code);
                    const bool plain =
                        first.fits(folvane::load_sixteen(bytes.data())) &&
                        second.fits(folvane::load_sixteen(bytes.data() + first.length()));
                    ASSERT_EQ(pair.fits(folvane::load_sixteen(bytes.data()),
                                        folvane::load_sixteen(bytes.data() + 16)),
                              plain)
                        << i << ", " << j << ": byte " << code << " at " << position;
                }
            }
        }
    }
    EXPECT_FALSE(folvane::shape_pair().fits_any());
    EXPECT_FALSE(folvane::shape_pair().fits(folvane::chunk16{}, folvane::chunk16{}));
}

// The shapes of lines looked up are the shapes made of the same words.
TEST(word_shape, of_a_line_is_the_one_made_of_its_words)
{
    for (std::size_t digits = 9; digits < 15; ++digits) {
        for (std::size_t length = digits + 1; length < 16; ++length) {
            const std::string white(length - digits, '\n');
            const folvane::word_shape made(digits, white);
            const folvane::word_shape looked_up = folvane::word_shape::of_line(digits, length);
            ASSERT_EQ(looked_up.length(), length);
            const std::string text = shape_text(digits, white);
            for (std::size_t position = 0; position < 16; ++position) {
                for (int code = 0; code < 256; ++code) {
                    std::array<char, 16> bytes = sixteen(text);
                    bytes[position] = static_cast<char>(code);
                    const folvane::chunk16 chunk = folvane::load_sixteen(bytes.data());
                    ASSERT_EQ(looked_up.fits(chunk), made.fits(chunk))
                        << digits << " digits, " << length << " bytes, byte " << code << " at "
                        << position;
                }
            }
        }
    }
}

// Every word that a line's shape fits may be a line; and none whose last
// white byte is a space, as the first of two numbers on a line, is.
TEST(word_shape, may_be_a_line_wherever_a_lines_shape_fits)
{
    for (std::size_t digits = 9; digits < 15; ++digits) {
        for (std::size_t length = digits + 1; length < 16; ++length) {
            const folvane::word_shape line = folvane::word_shape::of_line(digits, length);
            const std::string white = std::string(length - digits - 1, '\r') + "\n";
            for (std::size_t position = 0; position < 16; ++position) {
                for (int code = 0; code < 256; ++code) {
                    std::array<char, 16> bytes = sixteen(shape_text(digits, white));
                    bytes[position] = static_cast<char>(code);
                    const bool may_be = folvane::word_shape::may_be_a_line(bytes.data() + length);
                    if (line.fits(folvane::load_sixteen(bytes.data()))) {
                        ASSERT_TRUE(may_be) << digits << " digits, " << length << " bytes, byte "
                                            << code << " at " << position;
                    }
                    const bool ends_in_space = position + 1 == length && code == ' ';
                    ASSERT_EQ(may_be, !ends_in_space)
                        << digits << " digits, " << length << " bytes, byte " << code << " at "
                        << position;
                }
            }
        }
    }
}

// The digit codes' sum on a word's first eight bytes and its ninth, less
// what the codes add, against the rule, with each digit at each position
// among others.
TEST(isbn10_digit_codes_sum, is_the_weighted_sum_of_every_digit_at_every_position)
{
    for (std::size_t position = 0; position < 9; ++position) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            std::array<char, 16> bytes = sixteen("987654321");
            bytes[position] = digit;
            int sum = 0;
            for (std::size_t p = 0; p < 9; ++p)
                sum += folvane::digit_value(bytes[p]) * static_cast<int>(10 - p);
            const folvane::chunk16 word = folvane::load_sixteen(bytes.data());
            EXPECT_EQ(folvane::isbn10_digit_codes_sum(folvane::first_eight_in_text_order(word),
                                                      bytes[8]) -
                          folvane::isbn10_zero_codes_sum,
                      static_cast<std::uint64_t>(sum))
                << digit << " at " << position;
        }
    }
}

#if defined(__SSE2__)
// The first eight codes' sum weighed in vector lanes against its plain
// twin's two multiplications, with every byte value at every position among
// bytes that pull the sum up or down as far as it goes; the bytes behind
// the eighth, which the lanes must leave out, are the other extreme.
TEST(first_eight_codes_sum_in_lanes, agrees_with_its_plain_twin_on_every_byte_at_every_position)
{
    const __m128i weights = folvane::first_eight_weights_in_lanes();
    const __m128i zero = _mm_setzero_si128();
    for (const unsigned char around : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
        for (std::size_t position = 0; position < 8; ++position) {
            for (int value = 0; value <= 0xFF; ++value) {
                std::array<unsigned char, 16> bytes{};
                std::fill(bytes.begin(), bytes.begin() + 8, around);
                std::fill(bytes.begin() + 8, bytes.end(), static_cast<unsigned char>(~around));
                bytes[position] = static_cast<unsigned char>(value);
                const auto chunk = std::bit_cast<folvane::chunk16>(bytes);
                ASSERT_EQ(folvane::first_eight_codes_sum_in_lanes(chunk, weights, zero),
                          folvane::isbn10_first_eight_codes_sum(
                              folvane::first_eight_in_text_order(chunk)))
                    << value << " at " << position << " among " << int{around};
            }
        }
    }
}
#endif

// A word of every length from a chunk to a hundred bytes, and a few longer
// ones, of bytes above the space, with a white byte and the next word's
// start behind it, in as many bytes as the test may read; then every byte
// at every position of those in turn.  The test and its plain twin find the
// length where the word has no white space, the byte behind it is white
// space and the next is not, and a byte below the space anywhere in the
// word is left to the twin.
TEST(is_word_of_length, agrees_with_its_plain_twin_on_every_byte_at_every_position)
{
    std::vector<std::size_t> lengths;
    for (std::size_t length = 16; length <= 100; ++length)
        lengths.push_back(length);
    lengths.insert(lengths.end(), {255, 256, 257, 1000, 4099});
    for (const std::size_t length : lengths) {
        std::vector<char> bytes(length + 2);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = "0123456789!x\x80\xff"[(i * 7 + length) % 14];
        bytes[length] = '\n';
        bytes[length + 1] = '7';
        for (std::size_t position = 0; position < bytes.size(); ++position) {
            // Past a hundred bytes, which hold every turn of the test's
            // loops, the words' middles only now and then.
            if (position > 100 && position + 100 < length && position % 7 != 0)
                continue;
            const char kept = bytes[position];
            for (int code = 0; code < 256; ++code) {
                bytes[position] = static_cast<char>(code);
                const bool white = plain_white_space(static_cast<unsigned char>(code));
                const bool expected = position == length ? white : !white;
                const char *const p = bytes.data();
                ASSERT_EQ(folvane::is_word_of_length(p, folvane::load_sixteen(p), length), expected)
                    << "length " << length << ", byte " << code << " at " << position;
                ASSERT_EQ(folvane::is_word_of_length_bytewise(p, length), expected)
                    << "length " << length << ", byte " << code << " at " << position;
            }
            bytes[position] = kept;
        }
    }
}

namespace swar_search {

// The input as the searches see it: the text's first size bytes, read into
// an input buffer, and the mark behind them.  The bytes behind the mark hold
// what earlier texts left there, and in the sanitizer build they are
// poisoned, so that a load that reaches into them fails.
class marked_texts {
  public:
    // Where the text read starts, and its marked end.
    struct placed {
        const char *start;
        folvane::marked_end end;
    };

    placed place(std::string_view text, std::size_t size)
    {
        unpoison();
        folvane::testing::memory_source source(text.substr(0, size));
        EXPECT_EQ(input_->fill(source).bytes, size);
        poison(input_->end() + folvane::marked_input::mark_size);
        return {input_->begin(), input_->marked()};
    }

    // Puts code in place of the byte at at of the text placed last, which
    // must lie before its end: the input that a read of the text with that
    // byte leaves, without the text's copy.
    void put(std::size_t at, char code)
    {
        EXPECT_LT(input_->begin() + at, input_->end());
        // The input hands its bytes out read-only, but they are this
        // test's own, so that writing them is sound.
        const_cast<char *>(input_->begin())[at] = code;
    }

    marked_texts() = default;
    marked_texts(const marked_texts &) = delete;
    marked_texts &operator=(const marked_texts &) = delete;
    ~marked_texts() { unpoison(); }

  private:
    [[nodiscard]] const char *room_end() const
    {
        return input_->begin() + folvane::input_buffer_size + folvane::marked_input::mark_size;
    }

    void poison([[maybe_unused]] const char *from)
    {
#ifdef FOLVANE_TEST_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(from, static_cast<std::size_t>(room_end() - from));
#endif
    }

    void unpoison()
    {
#ifdef FOLVANE_TEST_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(input_->begin(),
                                    static_cast<std::size_t>(room_end() - input_->begin()));
#endif
    }

    std::unique_ptr<folvane::marked_input> input_ = std::make_unique<folvane::marked_input>();
};

// Every white byte, in an order that puts each at every offset of a chunk.
std::string white_run(std::size_t length)
{
    std::string run;
    for (std::size_t i = 0; i < length; ++i)
        run += " \t\n\v\f\r\n"[i % 7];
    return run;
}

// Bytes that are no white space, among them the mark's and those beside
// white space's codes: control codes in every chunk, which a search by the
// least byte must tell from white space.
std::string word(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += "7x\x80\0\x1f!\x08\x0e"[i % 8];
    return text;
}

// Bytes that are no white space and greater than a space, as text's are:
// where a search by the least byte finds nothing that may be white space.
std::string word_of_text(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += "7x\x80!\xff~"[i % 6];
    return text;
}

// Past the first chunk, the two behind it, the four behind those, two turns
// of the loop of eight and the four and the few single ones that follow it
// near the end, so that the sought byte falls at every position of each.
constexpr std::size_t longest_run = 16 + 2 * 16 + 4 * 16 + 2 * 8 * 16 + 4 * 16 + 3 * 16;

// What follows the byte: a turn of the loop of eight and a chunk more, so
// that the input goes on far enough for that loop to take the chunks where
// the byte lies, whatever the length, and the cut puts the mark behind it
// in the same turn.
constexpr std::size_t run_on = 8 * 16 + 16 + 1;

// One byte of every value at every position, and a later one set too, which
// must not move the first.
TEST(any_byte_set, and_first_set_byte_at_agree_with_every_byte_at_every_position)
{
    EXPECT_FALSE(folvane::any_byte_set(folvane::chunk16{}));
    EXPECT_EQ(folvane::first_set_byte_at(folvane::chunk16{}), 16u);
    for (std::size_t position = 0; position < 16; ++position) {
        for (int code = 1; code < 256; ++code) {
            folvane::chunk16 bytes{};
            bytes[position] = static_cast<unsigned char>(code);
            ASSERT_TRUE(folvane::any_byte_set(bytes)) << code << " at " << position;
            ASSERT_EQ(folvane::first_set_byte_at(bytes), position) << code;
            for (std::size_t later = position + 1; later < 16; ++later) {
                folvane::chunk16 both = bytes;
                both[later] = 1;
                ASSERT_EQ(folvane::first_set_byte_at(both), position) << code << ", " << later;
            }
        }
    }
}

// Sixty-four bytes of one kind, with the byte sought at first and every
// byte from later on too, of the other kind: each of the sought at each
// position, in turn, and each of the others behind it.
template <class Search>
void expect_first_hit_among_two_and_four(std::string_view sought, std::string_view others)
{
    for (std::size_t first = 0; first <= 64; ++first) {
        for (std::size_t later = first + 1; later <= 65; ++later) {
            std::array<char, 64> bytes{};
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const bool is_sought = i == first || i >= later;
                bytes[i] = is_sought ? sought[(first + i) % sought.size()]
                                     : others[(first + i) % others.size()];
            }
            const folvane::four_chunks tallies = folvane::tallies_of_four_at<Search>(bytes.data());
            ASSERT_EQ(folvane::first_hit_of_four<Search>(tallies), first) << first << ", " << later;
            ASSERT_EQ(folvane::first_hit_of_two<Search>(tallies[0], tallies[1]),
                      std::min(first, std::size_t{32}))
                << first << ", " << later;
        }
    }
}

TEST(first_hit_of_two_and_four, find_the_first_byte_that_is_no_white_space)
{
    expect_first_hit_among_two_and_four<folvane::other_than_white_space_search>(
        "7x\x80\0\x1f!\x08\x0e\xff"sv, " \t\n\v\f\r");
}

// Where the byte loop stops on the input's first size bytes of text: at the
// first byte that stops it, or at the end.
std::size_t plain_stop(std::string_view text, std::size_t size, bool (*stops)(unsigned char))
{
    std::size_t at = 0;
    while (at < size && !stops(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

bool plain_other_than_white_space(unsigned char code)
{
    return !plain_white_space(code);
}

// The search against the byte loop on every input that the text of every
// length up to longest_run, then every byte, then run_on bytes more of the
// text and the stop give, cut by the input's end at every size.  Each text
// is the first bytes of any longer one, so an end at or before the byte
// leaves the same input, the longest text's first size bytes, whatever the
// length and the byte: each of those is tried once.  Past the byte, each cut
// of a length's text is placed once and every byte put in its place.  The
// inputs are those of a loop over every length, byte and end, at the same
// addresses, without its repeats or a copy of the whole text for each.
template <class Search>
void expect_the_byte_loop_stop(std::string (*text)(std::size_t), char stop,
                               bool (*stops)(unsigned char), Search search)
{
    marked_texts texts;
    const std::string longest = text(longest_run);
    for (std::size_t size = 0; size <= longest_run; ++size) {
        const auto [start, end] = texts.place(longest, size);
        ASSERT_EQ(search(start, end) - start,
                  static_cast<std::ptrdiff_t>(plain_stop(longest, size, stops)))
            << "end at " << size << " in a text of " << longest_run;
    }
    for (std::size_t length = 0; length <= longest_run; ++length) {
        std::string bytes = text(length) + '\0' + text(run_on) + stop;
        std::array<std::size_t, 256> stop_with{};
        for (std::size_t code = 0; code < 256; ++code) {
            bytes[length] = static_cast<char>(code);
            stop_with[code] = plain_stop(bytes, bytes.size(), stops);
        }
        for (std::size_t size = length + 1; size <= bytes.size(); ++size) {
            const auto [start, end] = texts.place(bytes, size);
            for (std::size_t code = 0; code < 256; ++code) {
                texts.put(length, static_cast<char>(code));
                ASSERT_EQ(search(start, end) - start,
                          static_cast<std::ptrdiff_t>(std::min(stop_with[code], size)))
                    << "text of " << length << ", then byte " << code << ", end at " << size;
            }
        }
    }
}

// A run of white space of every length, then every byte, then more white
// space, cut by the input's end at every length: the skip stops where a byte
// loop over the same input, whose mark is no white space, stops.
TEST(skip_white_space, stops_where_the_byte_loop_does_on_every_length_byte_and_end)
{
    expect_the_byte_loop_stop(
        white_run, 'x', plain_other_than_white_space,
        [](const char *p, folvane::marked_end end) { return folvane::skip_white_space(p, end); });
}

// A word of every length, then every byte, then more of the word, cut by the
// input's end at every length: the search finds the first white space before
// the end, or the end.  Of control codes and text, and of text alone, where
// the byte is the one control code that there is.
TEST(find_white_space, finds_what_the_byte_loop_does_on_every_length_byte_and_end)
{
    for (const auto word_of : {word, word_of_text})
        expect_the_byte_loop_stop(word_of, ' ', plain_white_space,
                                  [](const char *p, folvane::marked_end end) {
                                      return folvane::find_white_space(p, end);
                                  });
}

// A word of every length, then a white byte, then more of the word up to a
// second white byte at every later position among the chunks that one test
// of the search takes together, with the input's end behind both or between
// them: the search finds the first, not the one that its chunk holds, in a
// word of control codes and text and in one of text alone.
TEST(find_white_space, finds_the_first_of_two_white_bytes_in_one_search)
{
    constexpr std::string_view white = " \t\n\v\f\r";
    constexpr std::size_t farthest = std::size_t{8} * 16;
    marked_texts texts;
    for (const auto word_of : {word, word_of_text}) {
        for (std::size_t length = 0; length <= longest_run; ++length) {
            for (std::size_t gap = 1; gap <= farthest; ++gap) {
                const std::string text = word_of(length) + white[length % white.size()] +
                                         word_of(gap - 1) + white[gap % white.size()] +
                                         word_of(run_on) + " ";
                for (const std::size_t size : {text.size(), length + gap + 1, length + gap}) {
                    const auto [start, end] = texts.place(text, size);
                    ASSERT_EQ(folvane::find_white_space(start, end) - start,
                              static_cast<std::ptrdiff_t>(length))
                        << "word of " << length << ", the second white byte " << gap
                        << " behind the first, end at " << size;
                }
            }
        }
    }
}

} // namespace swar_search

} // namespace
