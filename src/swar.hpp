// Tests of many bytes at once, in one 64-bit word or one 16-byte chunk, and
// the searches made of them, for the fast path.  Each has a plain per-byte
// definition that the tests hold it against on every byte value at every
// position, and each search on every length, following byte and end.
#pragma once

#include <array>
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
// Adding 114 takes tab to carriage return, 9 to 13, to the top of the signed
// bytes, 123 to 127, and every other byte below them: those from 0 to 8 to
// 114 to 122, those above 13 round past 127 to the negative bytes and on to
// 0 to 113.  One signed comparison then tells the range, where an unsigned
// one takes SSE2 a minimum and an equality.
inline chunk16 white_space_flags(chunk16 bytes)
{
    using signed_chunk16 [[gnu::vector_size(16)]] = signed char;
    constexpr unsigned char to_top = 127 - '\r';
    const auto moved = std::bit_cast<signed_chunk16>(bytes + to_top);
    return std::bit_cast<chunk16>((bytes == ' ') | (moved > '\t' + to_top - 1));
}

// 0xFF for each byte of the chunk that is no white space, 0 for the others.
inline chunk16 other_than_white_space_flags(chunk16 bytes)
{
    return ~white_space_flags(bytes);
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
        return static_cast<unsigned>(std::countr_zero(first)) / 8;
    return 8 + static_cast<unsigned>(std::countr_zero(last_eight_in_text_order(bytes))) / 8;
}

// Where the first white space among the sixteen bytes lies, 16 if none does.
inline std::size_t first_white_space_at(chunk16 bytes)
{
    return first_set_byte_at(white_space_flags(bytes));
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

// What a search beyond the first chunk looks for: its scores of a chunk,
// the scores of two chunks taken together, and the marks of scores, a byte
// that is not zero for each byte sought and zero for the others.

// White space, by its flags, their own marks: the end of a word that runs
// past its first sixteen bytes most often lies in the next few chunks, where
// the flags in hand are cheapest to search.
struct white_space_search {
    static chunk16 scores(chunk16 bytes) { return white_space_flags(bytes); }
    static chunk16 either(chunk16 a, chunk16 b) { return a | b; }
    static chunk16 marks(chunk16 flags) { return flags; }
};

// A byte that is no white space, by scores: a run that gets past its first
// sixteen bytes, as a few blank lines or lines of indentation do, is most
// often long, where the tests of several chunks, cheaper by scores, weigh
// most.
// A byte below white space's scores is marked by 251 less its score.
struct other_than_white_space_search {
    static chunk16 scores(chunk16 bytes) { return white_space_scores(bytes); }
    static chunk16 either(chunk16 a, chunk16 b) { return lesser_bytes(a, b); }
    static chunk16 marks(chunk16 scores)
    {
        const chunk16 lowest_white = chunk16{} + lowest_white_space_score;
        return lowest_white - lesser_bytes(scores, lowest_white);
    }
};

// Where the first byte that the search marks among two chunks' scores lies,
// 32 if none does: the first chunk's if it has one, else the second's.
template <class Search>
[[gnu::always_inline]] inline std::size_t first_marked_of_two(chunk16 first, chunk16 second)
{
    if (const chunk16 marks = Search::marks(first); any_byte_set(marks))
        return first_set_byte_at(marks);
    return sizeof(chunk16) + first_set_byte_at(Search::marks(second));
}

// The search's scores of the four chunks at p.
using four_chunks = std::array<chunk16, 4>;

template <class Search>
[[gnu::always_inline]] inline four_chunks scores_of_four_at(const char *p)
{
    return {Search::scores(load_sixteen(p)), Search::scores(load_sixteen(p + sizeof(chunk16))),
            Search::scores(load_sixteen(p + 2 * sizeof(chunk16))),
            Search::scores(load_sixteen(p + 3 * sizeof(chunk16)))};
}

// The same among four chunks, 64 if none is: the first two's scores taken
// together tell which pair to look in, so that one of four costs two tests
// and a find.
template <class Search>
[[gnu::always_inline]] inline std::size_t first_marked_of_four(const four_chunks &scores)
{
    if (any_byte_set(Search::marks(Search::either(scores[0], scores[1]))))
        return first_marked_of_two<Search>(scores[0], scores[1]);
    return 2 * sizeof(chunk16) + first_marked_of_two<Search>(scores[2], scores[3]);
}

// Where the first byte that the search marks among the four chunks at p
// lies, 64 if none does.
template <class Search>
[[gnu::always_inline]] inline std::size_t first_marked_of_four_at(const char *p)
{
    const four_chunks scores = scores_of_four_at<Search>(p);
    if (any_byte_set(Search::marks(Search::either(Search::either(scores[0], scores[1]),
                                                  Search::either(scores[2], scores[3])))))
        return first_marked_of_four<Search>(scores);
    return 4 * sizeof(chunk16);
}

// Where the first byte that the search marks among the four chunks at p
// lies, where one of them holds one: loaded again, out of line, so that the
// loop that tests them keeps no more than their scores taken together.
template <class Search>
[[gnu::noinline]] std::size_t first_marked_of_four_holding_one(const char *p)
{
    const four_chunks scores = scores_of_four_at<Search>(p);
    return first_marked_of_four<Search>(scores);
}

// The first byte from p on, before end, that the search marks, or end if
// none does, where the chunks before p hold none (and p may lie past end,
// where nothing is left to search): eight chunks at a time, then four, then
// one at a time near end, each started before end.  Out of
// line, apart from the searches that end in the few chunks after the first,
// which need not then keep the registers and constants that this loop does.
template <class Search>
[[gnu::noinline]] const char *first_marked_byte_of_long_search(const char *p, const char *end)
{
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    const auto scores_at = [](const char *q) { return Search::scores(load_sixteen(q)); };
    const auto scores_of_two_at = [&](const char *q) {
        return Search::either(scores_at(q), scores_at(q + size));
    };
    for (const char *const last = end - p > 7 * size ? end - 7 * size : p; p < last;
         p += 8 * size) {
        const chunk16 front = Search::either(scores_of_two_at(p), scores_of_two_at(p + 2 * size));
        const chunk16 back =
            Search::either(scores_of_two_at(p + 4 * size), scores_of_two_at(p + 6 * size));
        if (any_byte_set(Search::marks(Search::either(front, back)))) {
            const char *const four = any_byte_set(Search::marks(front)) ? p : p + 4 * size;
            return four + first_marked_of_four_holding_one<Search>(four);
        }
    }
    if (end - p > 3 * size) {
        if (const std::size_t at = first_marked_of_four_at<Search>(p); at < 4 * sizeof(chunk16))
            return p + at;
        p += 4 * size;
    }
    for (; p < end; p += size)
        if (const std::size_t at = first_set_byte_at(Search::marks(scores_at(p)));
            at < sizeof(chunk16))
            return p + at;
    return end;
}

// The first byte from p on, before end, that the search marks, or end if
// none does, where p is before end and the chunk before p holds none: two
// chunks at once, then four, each group tested as one and searched only
// when it holds the byte, then the long search.  No load starts at or
// beyond end, so none reads past end + 16.  Out of line, so that the loops
// that call the search for its first chunk need not keep the registers that
// this takes.
template <class Search>
[[gnu::noinline]] const char *first_marked_byte_beyond_chunk(const char *p, const char *end)
{
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    if (end - p > size) {
        const chunk16 first = Search::scores(load_sixteen(p));
        const chunk16 second = Search::scores(load_sixteen(p + size));
        if (any_byte_set(Search::marks(Search::either(first, second))))
            return p + first_marked_of_two<Search>(first, second);
        p += 2 * size;
        if (end - p > 3 * size) {
            if (const std::size_t at = first_marked_of_four_at<Search>(p); at < 4 * sizeof(chunk16))
                return p + at;
            p += 4 * size;
        }
    }
    return first_marked_byte_of_long_search<Search>(p, end);
}

// The first byte from p on that is no white space, p no further than end,
// where the first of the sixteen readable bytes behind end is no white space
// (as the mark is), so that the search stops at end at the latest.  Most
// runs end in their first sixteen bytes, which are told apart here, by the
// flags that a single chunk takes fewest instructions to test; the load of
// them may start at end, and reads no further than end + 16.
inline const char *skip_white_space(const char *p, const char *end)
{
    if (const std::size_t at = first_set_byte_at(other_than_white_space_flags(load_sixteen(p)));
        at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    return p < end ? first_marked_byte_beyond_chunk<other_than_white_space_search>(p, end) : end;
}

// The first white space from p on, or end if none comes before it, p no
// further than end, where the sixteen bytes behind end are readable and
// none of them white space (as the mark is).  Most words end in their first
// sixteen bytes, told apart here as the skip tells them.
inline const char *find_white_space(const char *p, const char *end)
{
    if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    return p < end ? first_marked_byte_beyond_chunk<white_space_search>(p, end) : end;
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
