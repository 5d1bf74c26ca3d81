// The check character that every loop of digit words gives the slots.
#pragma once

#include "chunk.hpp"
#include "isbn10.hpp"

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
// entry, four instructions, where clang keeps them anyway.  The table is
// the one at table, a copy that the loop reaches from an object whose
// address it holds anyway (checks_and_trailers::digit_checks), where clang
// held a register of its own for it, which the general path's results
// took, and loaded it again behind each.
inline auto check_of_digits_and_weights_held(const char *table)
{
    std::uint64_t every_other_byte = isbn10_every_other_byte;
    std::uint64_t even_weights = isbn10_even_weights;
    std::uint64_t odd_weights = isbn10_odd_weights;
    // One at a time: a 32-bit machine holds each number in two registers,
    // and has too few for all three at once.
    __asm__("" : "+r"(every_other_byte));
    __asm__("" : "+r"(even_weights));
    __asm__("" : "+r"(odd_weights));
    return [=](chunk16 first_sixteen, const char *digits) {
        const std::uint64_t sum =
            isbn10_first_eight_codes_sum(first_eight_in_text_order(first_sixteen), every_other_byte,
                                         even_weights, odd_weights) +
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
