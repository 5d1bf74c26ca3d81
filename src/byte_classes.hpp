// The two classes of byte that the dialogue tells apart, white space and
// digits, one byte at a time and sixteen at once, and the test of sixteen
// bytes each against a range of its own that the shapes are made of.  Each
// trick has a plain twin that swar_test.cpp holds it against on every byte
// at every position.
#pragma once

#include "chunk.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folvane {

// Tab, line feed, vertical tab, form feed, carriage return and space, tested
// as one bit of a mask rather than by comparisons.
constexpr bool is_white_space(char c)
{
    constexpr std::uint64_t white =
        1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' | 1ULL << '\r';
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' && (white >> code & 1) != 0;
}

constexpr bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// 0xFF for each byte of the chunk that is white space, 0 for the others.
// Adding 114 takes tab to carriage return, 9 to 13, to the top of the signed
// bytes, 123 to 127, and every other byte below them: those from 0 to 8 to
// 114 to 122, those above 13 round past 127 to the negative bytes and on to
// 0 to 113.  One signed comparison then tells the range, where an unsigned
// one takes SSE2 a minimum and an equality.
// Its constants as vectors: the step to the top, the space, and the last
// byte below tab once moved.
struct white_space_constants {
    static constexpr unsigned char step = 127 - '\r';
    chunk16 to_top = chunk16{} + step;
    chunk16 space = chunk16{} + ' ';
    chunk16 below_tab = chunk16{} + static_cast<unsigned char>('\t' + step - 1);
};

inline chunk16 white_space_flags(chunk16 bytes, const white_space_constants &constants)
{
    using signed_chunk16 [[gnu::vector_size(16)]] = signed char;
    const auto moved = std::bit_cast<signed_chunk16>(bytes + constants.to_top);
    return std::bit_cast<chunk16>((bytes == constants.space) |
                                  (moved > std::bit_cast<signed_chunk16>(constants.below_tab)));
}

inline chunk16 white_space_flags(chunk16 bytes)
{
    return white_space_flags(bytes, white_space_constants{});
}

// 0xFF for each byte of the chunk that is no white space, 0 for the others.
inline chunk16 other_than_white_space_flags(chunk16 bytes)
{
    return ~white_space_flags(bytes);
}

// 0xFF for each byte of the chunk at or below the space, the highest white
// space, 0 for the others, none of which is white space: one comparison,
// for a test that may leave a few bytes that are no white space to a
// slower one.
inline chunk16 at_most_space_flags(chunk16 bytes)
{
    return std::bit_cast<chunk16>(bytes <= ' ');
}

// Where the first white space among the sixteen bytes lies, 16 if none does.
inline std::size_t first_white_space_at(chunk16 bytes)
{
    return first_set_flag_at(white_space_flags(bytes));
}

// A bit for each of the sixteen bytes, the first byte's lowest, set where
// the byte is white space.
inline std::uint32_t white_space_bits(chunk16 bytes)
{
    return bits_of_flags(white_space_flags(bytes));
}

// white_space_bits with its constants made once, before a loop, and hidden
// from g++, so that they stay in registers: it loaded two of them again at
// every word of another kind in the loop of digit words.  Clang holds them
// anyway, and would make them at every pass for nothing.
inline auto white_space_bits_held()
{
    white_space_constants constants;
#if defined(__SSE2__) && !defined(__clang__)
    __asm__("" : "+x"(constants.to_top), "+x"(constants.space), "+x"(constants.below_tab));
#endif
    return [=](chunk16 bytes) { return bits_of_flags(white_space_flags(bytes, constants)); };
}

// The greater of each pair of bytes, and the lesser.
inline chunk16 greater_bytes(chunk16 a, chunk16 b)
{
    return a > b ? a : b;
}

inline chunk16 lesser_bytes(chunk16 a, chunk16 b)
{
    return a < b ? a : b;
}

// A byte for each byte of the chunk that is 251 or more when it is white
// space and 250 or less when not: adding 242 takes tab to carriage return,
// 9 to 13, to 251 to 255, the bytes from 0 to 8 to 242 to 250 and those
// above 13 round to 0 to 241; a space's equality flag, 0xFF, is the greater
// of the two.  The least of several chunks' scores then tells whether all
// their bytes are white space by one test, where their flags would take an
// or and an and for each chunk.
inline constexpr unsigned char lowest_white_space_score = 251;

inline chunk16 white_space_scores(chunk16 bytes)
{
    constexpr unsigned char to_lowest = lowest_white_space_score - '\t';
    return greater_bytes(bytes + to_lowest, std::bit_cast<chunk16>(bytes == ' '));
}

// Whether each byte lies in its range, from its byte of first to that plus
// its byte of width: whether, less the range's first byte, none exceeds its
// width.  A byte below its range wraps round above it.  In any machine's
// vector instructions, or none.
inline chunk16 excess_over_ranges(chunk16 bytes, chunk16 first, chunk16 width)
{
    const chunk16 offsets = bytes - first;
    return offsets - (offsets < width ? offsets : width);
}

// None of the bytes set, by a copy of the chunk's halves, which clang
// makes a test of all sixteen bytes at once.
inline bool no_byte_set(chunk16 bytes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

inline bool bytes_in_ranges_portably(chunk16 bytes, chunk16 first, chunk16 width)
{
    return no_byte_set(excess_over_ranges(bytes, first, width));
}

// The same, where x86's SSE2 has a subtraction that stops at zero and a mask
// of all sixteen bytes' top bits, for g++: three instructions fewer than it
// makes of the portable form, which the shape test of every word pays.
// clang finds those instructions in the portable form, and lays its loops
// out worse around them when given them.
inline bool bytes_in_ranges(chunk16 bytes, chunk16 first, chunk16 width)
{
#if defined(__SSE2__) && !defined(__clang__)
    const __m128i excess =
        _mm_subs_epu8(std::bit_cast<__m128i>(bytes - first), std::bit_cast<__m128i>(width));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(excess, _mm_setzero_si128())) == 0xFFFF;
#else
    return bytes_in_ranges_portably(bytes, first, width);
#endif
}

// A bit for each of the sixteen bytes, the first byte's lowest, set where
// the byte lies in its range: all sixteen where bytes_in_ranges holds, and
// from the same instructions, so that a test of some of the bytes costs no
// more than a mask of the bits.  The zero that the excess is compared with
// is hidden from clang, made once before a loop: told that it is zero, clang
// makes the test a minimum and an equality with the offsets, which then
// cost a copy a test.
inline std::uint32_t bits_in_ranges(chunk16 bytes, chunk16 first, chunk16 width)
{
#if defined(__SSE2__)
    const __m128i excess =
        _mm_subs_epu8(std::bit_cast<__m128i>(bytes - first), std::bit_cast<__m128i>(width));
    __m128i zero = _mm_setzero_si128();
    __asm__("" : "+x"(zero));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(excess, zero)));
#else
    return bits_of_flags(
        std::bit_cast<chunk16>(excess_over_ranges(bytes, first, width) == chunk16{}));
#endif
}

// The same for two chunks, each against ranges of its own, in one test:
// with SSE2, for g++, four instructions fewer than two tests.
inline bool bytes_in_ranges(chunk16 bytes, chunk16 first, chunk16 width, chunk16 more_bytes,
                            chunk16 more_first, chunk16 more_width)
{
#if defined(__SSE2__) && !defined(__clang__)
    const __m128i excess = _mm_or_si128(
        _mm_subs_epu8(std::bit_cast<__m128i>(bytes - first), std::bit_cast<__m128i>(width)),
        _mm_subs_epu8(std::bit_cast<__m128i>(more_bytes - more_first),
                      std::bit_cast<__m128i>(more_width)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(excess, _mm_setzero_si128())) == 0xFFFF;
#else
    return no_byte_set(excess_over_ranges(bytes, first, width) |
                       excess_over_ranges(more_bytes, more_first, more_width));
#endif
}

} // namespace folvane
