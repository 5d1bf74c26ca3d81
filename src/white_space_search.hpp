// The searches of the input sixteen bytes at a time: the end of a word (the
// first white space) and the end of a run of white space (the first byte
// that is none), in the first chunk in line, beyond it out of line: a word's
// eight chunks to a test; a run's two chunks to a test, then four, then
// eight.  swar_test.cpp holds each against a byte loop on every length,
// following byte and end of input.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "marked_input.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folvane {

// What the search of a run beyond its first chunk looks for: its tally of
// a chunk, a byte for each byte (white space's scores), the tally of two
// chunks taken together, and its hits in a tally, a byte that is not zero
// for each byte sought and zero for the others: whether a tally has any,
// and where the first lies, 16 if none does.

// A byte that is no white space, by scores: a run that gets past its first
// sixteen bytes, as a few blank lines or lines of indentation do, is most
// often long, where the tests of several chunks, cheaper by scores, weigh
// most.  A byte below white space's scores is hit by 251 less its score.
struct other_than_white_space_search {
    static chunk16 tally(chunk16 bytes) { return white_space_scores(bytes); }
    static chunk16 either(chunk16 a, chunk16 b) { return lesser_bytes(a, b); }
    static chunk16 hits(chunk16 scores)
    {
        const chunk16 lowest_white = chunk16{} + lowest_white_space_score;
        return lowest_white - lesser_bytes(scores, lowest_white);
    }
    static bool any_hit(chunk16 scores) { return any_byte_set(hits(scores)); }
    static std::size_t first_hit_at(chunk16 scores) { return first_set_byte_at(hits(scores)); }
};

// Where the first byte that the search hits among two chunks' tallies lies,
// 32 if none does: the first chunk's if it has one, else the second's.
template <class Search>
[[gnu::always_inline]] inline std::size_t first_hit_of_two(chunk16 first, chunk16 second)
{
    if (Search::any_hit(first))
        return Search::first_hit_at(first);
    return sizeof(chunk16) + Search::first_hit_at(second);
}

// The search's tallies of the four chunks at p.
using four_chunks = std::array<chunk16, 4>;

template <class Search>
[[gnu::always_inline]] inline four_chunks tallies_of_four_at(const char *p)
{
    return {Search::tally(load_sixteen(p)), Search::tally(load_sixteen(p + sizeof(chunk16))),
            Search::tally(load_sixteen(p + 2 * sizeof(chunk16))),
            Search::tally(load_sixteen(p + 3 * sizeof(chunk16)))};
}

// The same among four chunks, 64 if none is: the first two's tallies taken
// together tell which pair to look in, so that one of four costs two tests
// and a find.
template <class Search>
[[gnu::always_inline]] inline std::size_t first_hit_of_four(const four_chunks &tallies)
{
    if (Search::any_hit(Search::either(tallies[0], tallies[1])))
        return first_hit_of_two<Search>(tallies[0], tallies[1]);
    return 2 * sizeof(chunk16) + first_hit_of_two<Search>(tallies[2], tallies[3]);
}

// Where the first byte that the search hits among the four chunks at p
// lies, where one of them holds one: loaded again, out of line, so that the
// loop that tests them keeps no more than their tallies taken together.
template <class Search>
[[gnu::noinline]] std::size_t first_hit_of_four_holding_one(const char *p)
{
    const four_chunks tallies = tallies_of_four_at<Search>(p);
    return first_hit_of_four<Search>(tallies);
}

// The step of four chunks: where the four at p all start before end, the
// first byte among them that the search hits, or null with p moved past
// them when none is; null with p where it was otherwise.
template <class Search>
[[gnu::always_inline]] inline const char *first_hit_in_next_four(const char *&p, const char *end)
{
    if (end - p <= static_cast<std::ptrdiff_t>(3 * sizeof(chunk16)))
        return nullptr;
    const four_chunks tallies = tallies_of_four_at<Search>(p);
    if (Search::any_hit(Search::either(Search::either(tallies[0], tallies[1]),
                                       Search::either(tallies[2], tallies[3]))))
        return p + first_hit_of_four<Search>(tallies);
    p += 4 * sizeof(chunk16);
    return nullptr;
}

// The first byte from p on, before the input's end, that the search hits,
// or the end if none does, where the chunks before p hold none (and p may
// lie past the end, where nothing is left to search): eight chunks at a
// time, then four, then one at a time near the end, each started before
// it.  Out of line, apart from the searches that end in the few chunks
// after the first, which need not then keep the registers and constants
// that this loop does.
template <class Search>
[[gnu::noinline]] const char *first_hit_of_long_search(const char *p, marked_end input)
{
    const char *const end = input.get();
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    const auto tally_at = [](const char *q) { return Search::tally(load_sixteen(q)); };
    const auto tally_of_two_at = [&](const char *q) {
        return Search::either(tally_at(q), tally_at(q + size));
    };
    for (const char *const last = end - p > 7 * size ? end - 7 * size : p; p < last;
         p += 8 * size) {
        const chunk16 front = Search::either(tally_of_two_at(p), tally_of_two_at(p + 2 * size));
        const chunk16 back =
            Search::either(tally_of_two_at(p + 4 * size), tally_of_two_at(p + 6 * size));
        if (Search::any_hit(Search::either(front, back))) {
            const char *const four = Search::any_hit(front) ? p : p + 4 * size;
            return four + first_hit_of_four_holding_one<Search>(four);
        }
    }
    if (const char *const hit = first_hit_in_next_four<Search>(p, end); hit != nullptr)
        return hit;
    for (; p < end; p += size)
        if (const std::size_t at = Search::first_hit_at(tally_at(p)); at < sizeof(chunk16))
            return p + at;
    return end;
}

// The first byte from p on, before the input's end, that the search hits,
// or the end if none does, where p is before the end and the chunk before
// p holds none: two chunks at once, then four, each group tested as one and
// searched only when it holds the byte, then the long search.  No load
// starts at or beyond the end.  Out of line, so that the loops that call
// the search for its first chunk need not keep the registers that this
// takes.
template <class Search>
[[gnu::noinline]] const char *first_hit_beyond_chunk(const char *p, marked_end input)
{
    const char *const end = input.get();
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    if (end - p > size) {
        const chunk16 first = Search::tally(load_sixteen(p));
        const chunk16 second = Search::tally(load_sixteen(p + size));
        if (Search::any_hit(Search::either(first, second)))
            return p + first_hit_of_two<Search>(first, second);
        p += 2 * size;
        if (const char *const hit = first_hit_in_next_four<Search>(p, end); hit != nullptr)
            return hit;
    }
    return first_hit_of_long_search<Search>(p, input);
}

// The first byte from p on that is no white space, p no further than the
// input's end, where the search stops at the latest, since the mark is no
// white space.  Most runs end in their first sixteen bytes, which are told
// apart here, by the flags that a single chunk takes fewest instructions to
// test; the load of them may start at the end.
inline const char *skip_white_space(const char *p, marked_end input)
{
    if (const std::size_t at = first_set_flag_at(other_than_white_space_flags(load_sixteen(p)));
        at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    return p < input.get() ? first_hit_beyond_chunk<other_than_white_space_search>(p, input)
                           : input.get();
}

// Whether any of the bytes that the least of several chunks' bytes stands
// for may be white space: whether any is no greater than a space, as white
// space is, and the mark's zeros and the other control codes are.  The
// least takes a search of a long word one instruction a chunk, where white
// space's flags take four and one more to join them, and it is exact where
// the bytes are text.
inline bool may_hold_white_space_portably(chunk16 least)
{
    return any_flag_set(at_most_space_flags(least));
}

// The same, where SSE2 adds without carrying past 255: adding 95 keeps the
// bytes up to a space below 128 and takes every greater one to 128 or more,
// so that the mask of the top bits tells them, two instructions fewer than
// the comparison with a space.
inline bool may_hold_white_space(chunk16 least)
{
#if defined(__SSE2__)
    constexpr unsigned char to_top = 128 - (' ' + 1);
    const __m128i added =
        _mm_adds_epu8(std::bit_cast<__m128i>(least), _mm_set1_epi8(static_cast<char>(to_top)));
    return _mm_movemask_epi8(added) != 0xFFFF;
#else
    return may_hold_white_space_portably(least);
#endif
}

// The white space of two chunks as bits, the first chunk's byte lowest: 0
// if neither holds any.
inline std::uint32_t white_space_bits_of_two(chunk16 first, chunk16 second)
{
    return white_space_bits(first) | white_space_bits(second) << 16;
}

// The four chunks at p, as they are.
inline four_chunks four_chunks_at(const char *p)
{
    constexpr std::size_t size = sizeof(chunk16);
    return {load_sixteen(p), load_sixteen(p + size), load_sixteen(p + 2 * size),
            load_sixteen(p + 3 * size)};
}

// The first white space among the four chunks at p, or null if they hold
// none, where their least bytes may: told exactly a pair at a time, the
// first pair only where its least bytes, given, may hold some.
[[gnu::always_inline]] inline const char *
first_white_space_of_four(const char *p, const four_chunks &chunks, chunk16 least_of_first_two)
{
    if (may_hold_white_space(least_of_first_two))
        if (const std::uint32_t white = white_space_bits_of_two(chunks[0], chunks[1]); white != 0)
            return p + first_set_bit_at(white);
    if (const std::uint32_t white = white_space_bits_of_two(chunks[2], chunks[3]); white != 0)
        return p + 2 * sizeof(chunk16) + first_set_bit_at(white);
    return nullptr;
}

// The first white space from p on, before the input's end, or the end if
// none comes before it, where p is before the end and the bytes before p
// hold none: eight chunks to a turn, tested by their least byte, and only
// the four that may hold white space told exactly; four whose least bytes
// were control codes, or the mark, leave the search to go on.  Then one
// chunk at a time near the end, each started before it.  Out of line, so
// that the loops that test a word's first chunk need not keep the registers
// that this takes.
[[gnu::noinline]] inline const char *first_white_space_beyond_chunk(const char *p, marked_end input)
{
    const char *const end = input.get();
    constexpr auto size = static_cast<std::ptrdiff_t>(sizeof(chunk16));
    for (; end - p > 7 * size; p += 8 * size) {
        const four_chunks front = four_chunks_at(p);
        const four_chunks back = four_chunks_at(p + 4 * size);
        const chunk16 least_of_front_two = lesser_bytes(front[0], front[1]);
        const chunk16 least_of_back_two = lesser_bytes(back[0], back[1]);
        const chunk16 least_of_front =
            lesser_bytes(least_of_front_two, lesser_bytes(front[2], front[3]));
        const chunk16 least_of_back =
            lesser_bytes(least_of_back_two, lesser_bytes(back[2], back[3]));
        if (!may_hold_white_space(lesser_bytes(least_of_front, least_of_back)))
            continue;
        if (may_hold_white_space(least_of_front))
            if (const char *const white = first_white_space_of_four(p, front, least_of_front_two);
                white != nullptr)
                return white;
        if (const char *const white =
                first_white_space_of_four(p + 4 * size, back, least_of_back_two);
            white != nullptr)
            return white;
    }
    for (; p < end; p += size)
        if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
            return p + at;
    return end;
}

// The first white space from p on, or the input's end if none comes before
// it, p no further than the end, where the mark holds no white space.  Most
// words end in their first sixteen bytes, told apart here as the skip tells
// them; a word that the end cuts short there needs no call.
inline const char *find_white_space(const char *p, marked_end input)
{
    if (const std::size_t at = first_white_space_at(load_sixteen(p)); at < sizeof(chunk16))
        return p + at;
    p += sizeof(chunk16);
    return p < input.get() ? first_white_space_beyond_chunk(p, input) : input.get();
}

} // namespace folvane
