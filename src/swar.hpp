// Tests of many bytes at once, in one 64-bit word or one 16-byte chunk, and
// the searches made of them, for the fast path.  Each has a plain per-byte
// definition that the tests hold it against on every byte value at every
// position, and each search on every length, following byte and end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__) && !defined(__clang__)
#include <emmintrin.h>
#endif

namespace folvane {

// Sixteen bytes that a loop keeps in one register where the machine has
// registers that wide, and copies in one load and one store.  The GNU vector
// extensions give SSE2 on x86-64, NEON on ARM and plain code elsewhere.
using chunk16 [[gnu::vector_size(16)]] = unsigned char;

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

// Eight bytes as one number in the machine's order, where the first is the
// lowest byte only on a little-endian machine: for comparing bytes as they
// are, not for arithmetic on them in the text's order.
inline std::uint64_t load_eight_in_machine_order(const char *p)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// The same sixteen bytes anywhere in memory, and any other type's bytes.
using unaligned_chunk16 [[gnu::vector_size(16), gnu::aligned(1), gnu::may_alias]] = unsigned char;

// One load and one store, which a memcpy of a vector held in a register is
// not for clang: it copies the vector to the stack first.
inline chunk16 load_sixteen(const char *p)
{
    return *reinterpret_cast<const unaligned_chunk16 *>(p);
}

inline void store_sixteen(char *p, chunk16 bytes)
{
    *reinterpret_cast<unaligned_chunk16 *>(p) = bytes;
}

// The chunk as two 64-bit numbers, in the machine's byte order.
using chunk16_halves [[gnu::vector_size(16)]] = std::uint64_t;

// One half of the chunk, the first eight bytes (0) or the last (1), as one
// number whose lowest byte is the half's first: one move out of a vector
// register, where a loop over the bytes costs clang a byte's extraction each.
inline std::uint64_t half_of(chunk16 bytes, std::size_t half)
{
    const std::uint64_t value = std::bit_cast<chunk16_halves>(bytes)[half];
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(value);
    return value;
}

inline std::uint64_t first_eight_in_text_order(chunk16 bytes)
{
    return half_of(bytes, 0);
}

inline std::uint64_t last_eight_in_text_order(chunk16 bytes)
{
    return half_of(bytes, 1);
}

// The chunk's first count bytes, zeros behind them.
inline chunk16 first_bytes_of(chunk16 bytes, std::size_t count)
{
    constexpr chunk16 at = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto end = static_cast<unsigned char>(count < sizeof bytes ? count : sizeof bytes);
    return bytes & std::bit_cast<chunk16>(at < end);
}

// 0xFF for each byte of the chunk that is white space, 0 for the others.
inline chunk16 white_space_flags(chunk16 bytes)
{
    return std::bit_cast<chunk16>((bytes == ' ') | (bytes - '\t' <= '\r' - '\t'));
}

// Whether any byte of the chunk is not zero, in either byte order.
inline bool any_byte_set(chunk16 bytes)
{
    const auto halves = std::bit_cast<chunk16_halves>(bytes);
    return (halves[0] | halves[1]) != 0;
}

// Where the first byte of the chunk that is not zero lies, 16 if none is.
inline std::size_t first_set_byte_at(chunk16 bytes)
{
    if (const std::uint64_t first = first_eight_in_text_order(bytes); first != 0)
        return static_cast<std::size_t>(std::countr_zero(first)) / 8;
    return 8 + static_cast<std::size_t>(std::countr_zero(last_eight_in_text_order(bytes))) / 8;
}

// Where the first white space among the sixteen bytes lies, 16 if none does.
inline std::size_t first_white_space_at(chunk16 bytes)
{
    return first_set_byte_at(white_space_flags(bytes));
}

// Chunks that a long search tests at once: one test of four, then one for
// each of them up to the first that it found something in.
inline constexpr std::size_t chunks_at_once = 4;

// Where a long search may go on four chunks at a time from p on: as long as
// the last of them starts before end, so that none reads past end + 16.
inline const char *quads_end(const char *p, const char *end)
{
    constexpr auto behind = static_cast<std::ptrdiff_t>((chunks_at_once - 1) * sizeof(chunk16));
    return end - p > behind ? end - behind : p;
}

// From p on, four chunks at a time while they start before last, hands
// their white space flags to test and stops at the first four that fail it:
// returns where those four start, or where the chunks before last ran out.
template <class Test>
const char *first_quad_that_fails(const char *p, const char *last, Test test)
{
    for (; p < last; p += chunks_at_once * sizeof(chunk16)) {
        const chunk16 flags[] = {white_space_flags(load_sixteen(p)),
                                 white_space_flags(load_sixteen(p + sizeof(chunk16))),
                                 white_space_flags(load_sixteen(p + 2 * sizeof(chunk16))),
                                 white_space_flags(load_sixteen(p + 3 * sizeof(chunk16)))};
        static_assert(std::size(flags) == chunks_at_once);
        if (!test(flags))
            break;
    }
    return p;
}

// The first byte from p on that is no white space, p no further than end,
// where the first of the sixteen readable bytes behind end is no white space
// (as the mark is).  Most runs end in their first sixteen bytes, which are
// told apart first; longer ones go four chunks at a time while all four
// start before end, then one at a time, where the mark ends the run without
// a test of its own.  No load reads past end + 16.
inline const char *skip_white_space(const char *p, const char *end)
{
    if (const std::size_t at = first_set_byte_at(~white_space_flags(load_sixteen(p)));
        at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    p = first_quad_that_fails(p, quads_end(p, end), [](const chunk16(&flags)[chunks_at_once]) {
        return !any_byte_set(~(flags[0] & flags[1] & flags[2] & flags[3]));
    });
    for (;; p += sizeof(chunk16))
        if (const std::size_t at = first_set_byte_at(~white_space_flags(load_sixteen(p)));
            at < sizeof(chunk16))
            return p + at;
}

// The first white space from p on, or end if none comes before it, p no
// further than end, where the sixteen bytes behind end are readable and
// none of them white space (as the mark is).  Most words end in their first
// sixteen bytes, which are told apart first; longer ones are searched four
// chunks at a time while all four start before end, then one at a time.  No
// load starts at or beyond end, except the first when p is end, so none
// reads past end + 16.
inline const char *find_white_space(const char *p, const char *end)
{
    if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    p = first_quad_that_fails(p, quads_end(p, end), [](const chunk16(&flags)[chunks_at_once]) {
        return !any_byte_set(flags[0] | flags[1] | flags[2] | flags[3]);
    });
    for (; p < end; p += sizeof(chunk16))
        if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
            return p + at;
    return end;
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

// Whether the nine bytes at p are digits.
inline bool begins_with_nine_digits(const char *p)
{
    return is_made_of_eight_digits(load_eight_in_machine_order(p)) && is_digit(p[8]);
}

// The white space flags of the last eight of sixteen bytes that are nine
// digits, then white space.
inline constexpr std::uint64_t nine_digits_then_white_flags = 0xFFFF'FFFF'FFFF'FF00;

// Whether each byte lies in its range, from its byte of first to that plus
// its byte of width: whether, less the range's first byte, none exceeds its
// width.  A byte below its range wraps round above it.  In any machine's
// vector instructions, or none.
inline bool bytes_in_ranges_portably(chunk16 bytes, chunk16 first, chunk16 width)
{
    const chunk16 offsets = bytes - first;
    const chunk16 excess = offsets - (offsets < width ? offsets : width);
    std::uint64_t halves[2];
    std::memcpy(halves, &excess, sizeof halves);
    return (halves[0] | halves[1]) == 0;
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

// Whether the sixteen bytes are nine digits, then white space: a nine-digit
// word whose white space runs on past them, as in front of blank lines.
// Line ends are told by one range for each byte, as the shapes tell them;
// other white space by the white space flags.
inline bool is_nine_digits_then_white_space(chunk16 bytes)
{
    constexpr chunk16 digits_first = {'0', '0', '0', '0', '0', '0', '0', '0', '0'};
    constexpr chunk16 digits_width = {9, 9,    9,    9,    9,    9,    9,    9,
                                      9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    constexpr chunk16 lines_first = {'0', '0',  '0',  '0',  '0',  '0',  '0',  '0',
                                     '0', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    constexpr chunk16 lines_width = {9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 4, 4, 4, 4, 4, 4};
    return bytes_in_ranges(bytes, lines_first, lines_width) ||
           (bytes_in_ranges(bytes, digits_first, digits_width) &&
            last_eight_in_text_order(white_space_flags(bytes)) == nine_digits_then_white_flags);
}

} // namespace folvane
