// The check character that every loop of digit words gives the slots.
#pragma once

#include "chunk.hpp"
#include "isbn10.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folvane {

// The check character of a digit word, given its first sixteen bytes and
// where its digits lie: a lambda, not a function, since g++ makes a call
// through a function's pointer direct only after it has laid out the loop,
// which then spends half an instruction more a word.  Inline rather than
// local to digit_words.cpp, as the loops are: g++ then spends 0.12 instructions a word
// fewer on the mix and 0.32 on pasted lines, though 0.18 more on lines by
// turns, and clang 0.32 more there.
inline constexpr auto check_of_digits = [](chunk16 first_sixteen, const char *digits) {
    return isbn10_digit_check_character(first_eight_in_text_order(first_sixteen),
                                        digits[isbn10_body_size - 1]);
};

#if defined(__SSE2__)
// The weights of a body's first eight positions, 10 down to 3, a 16-bit
// lane each, the first position's lowest, as SSE2's multiplication of
// lanes takes them.
inline __m128i first_eight_weights_in_lanes()
{
    constexpr auto weight = [](std::size_t position) {
        return static_cast<short>(isbn10_weight(position));
    };
    return _mm_setr_epi16(weight(0), weight(1), weight(2), weight(3), weight(4), weight(5),
                          weight(6), weight(7));
}

// isbn10_first_eight_codes_sum of a chunk's first eight bytes, weighed in
// its vector register: the bytes spread into 16-bit lanes over zero, each
// two lanes weighted and summed in one multiplication (pmaddwd), and the
// four sums added by two shuffles and two additions.  Seven instructions,
// where the two multiplications of a 64-bit number take nine, and none of
// the general registers, where those hold three constants, which clang
// kept on the stack in the loop of digit words that hands words over and
// loaded again behind every general result.
inline std::uint32_t first_eight_codes_sum_in_lanes(chunk16 bytes, __m128i weights, __m128i zero)
{
    const __m128i codes = _mm_unpacklo_epi8(std::bit_cast<__m128i>(bytes), zero);
    const __m128i pairs = _mm_madd_epi16(codes, weights);
    const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0xEE));
    const __m128i sum = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0x55));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
}

// The first eight codes' weighing, with its constants made once, before a
// loop, and hidden, so that the loop keeps them in registers: with SSE2
// the weights' lanes and a zero, in vector registers, of which the loops
// have more to spare, each hidden by an asm of its own, which cost g++ 0.02
// instructions a word less on pasted lines than one asm for both.
inline auto first_eight_codes_sum_held()
{
    __m128i weights = first_eight_weights_in_lanes();
    __m128i zero = _mm_setzero_si128();
    __asm__("" : "+x"(weights));
    __asm__("" : "+x"(zero));
    return [=](chunk16 first_sixteen) -> std::uint64_t {
        return first_eight_codes_sum_in_lanes(first_sixteen, weights, zero);
    };
}
#else
// Elsewhere the mask and the weights of the two multiplications, one at a
// time: a 32-bit machine holds each number in two registers, and has too
// few for all three at once.
inline auto first_eight_codes_sum_held()
{
    std::uint64_t every_other_byte = isbn10_every_other_byte;
    std::uint64_t even_weights = isbn10_even_weights;
    std::uint64_t odd_weights = isbn10_odd_weights;
    __asm__("" : "+r"(every_other_byte));
    __asm__("" : "+r"(even_weights));
    __asm__("" : "+r"(odd_weights));
    return [=](chunk16 first_sixteen) {
        return isbn10_first_eight_codes_sum(first_eight_in_text_order(first_sixteen),
                                            every_other_byte, even_weights, odd_weights);
    };
}
#endif

// check_of_digits with the table's address made once, before a loop, and
// hidden from the compiler, so that the loop keeps it in a register: g++
// makes it again for every word from the table's place in the program, one
// instruction, where the loop has registers to spare.
inline auto check_of_digits_held()
{
    const char *table = digit_check_characters.data();
    __asm__("" : "+r"(table));
    return [table](chunk16 first_sixteen, const char *digits) {
        return table[isbn10_digit_codes_sum(first_eight_in_text_order(first_sixteen),
                                            digits[isbn10_body_size - 1]) -
                     isbn10_zero_codes_sum];
    };
}

// check_of_digits_held with the weighing's constants held too, for a loop
// whose inner loop is entered again and again, as the loop of digit words'
// is at every word of another shape: g++ makes the constants again at every
// entry, in either form, where clang keeps them anyway.  The table is
// the one at table, a copy that the loop reaches from an object whose
// address it holds anyway (checks_and_trailers::digit_checks), where clang
// held a register of its own for it, which the general path's results
// took, and loaded it again behind each.
inline auto check_of_digits_and_weights_held(const char *table)
{
    return [table, first_eight_codes_sum = first_eight_codes_sum_held()](chunk16 first_sixteen,
                                                                         const char *digits) {
        const std::uint64_t sum =
            first_eight_codes_sum(first_sixteen) +
            std::uint64_t{static_cast<unsigned char>(digits[isbn10_body_size - 1])} *
                isbn10_ninth_weight;
        return table[sum - isbn10_zero_codes_sum];
    };
}

// The same with the program's table, its address hidden, so that the loop
// keeps it in a register too.
inline auto check_of_digits_and_weights_held()
{
    const char *table = digit_check_characters.data();
    __asm__("" : "+r"(table));
    return check_of_digits_and_weights_held(table);
}

} // namespace folvane
