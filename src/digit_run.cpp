#include "digit_run.hpp"

#include "isbn10.hpp"
#include "swar.hpp"

#include <array>
#include <cassert>
#include <cstring>
#include <optional>
#include <utility>

namespace folvane {
namespace {

// Which byte of a word of byte flags, some set, is the lowest one set:
// unsigned, so that it takes a shift and adds into an address as it is.
// The builtin, which need not count the 64 zeros of no flag, takes clang
// one instruction, where std::countr_zero takes it four.
std::size_t lowest_byte_at(std::uint64_t flags)
{
    assert(flags != 0);
    return static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
}

// The check character of a digit word, given its first sixteen bytes and
// where its digits lie.
char check_of_digits(chunk16 first_sixteen, const char *digits)
{
    return isbn10_digit_check_character(first_eight_in_text_order(first_sixteen),
                                        digits[isbn10_body_size - 1]);
}

// Where a word ends and the next one starts.
struct word_bounds {
    const char *end = nullptr;
    const char *next = nullptr;
};

// The loops and the searches of white space load sixteen bytes at a time
// from anywhere before the input's end, and rely on the mark to end a run
// of white space.
static_assert(marked_input::mark_size >= sizeof(chunk16));

// The bounds of the word at p, which begins with nine digits, if its end
// has been read; none otherwise.  white holds the white space flags of the
// word's bytes from the ninth to the sixteenth, all set from the first that
// is, or none: then the word runs on beyond them.  Out of line, as few
// words need it, so that the loop need not keep the registers that the
// searches take.
[[gnu::noinline]] word_bounds search_digit_word_beyond_chunk(const char *p, std::uint64_t white,
                                                             const char *input_end)
{
    if (white != 0) // the white space runs on from the sixteenth byte, all of it read
        return {p + 8 + lowest_byte_at(white), skip_white_space(p + sizeof(chunk16), input_end)};
    const char *word_end = find_white_space(p + isbn10_body_size, input_end);
    if (word_end == input_end)
        return {};
    return {word_end, skip_white_space(word_end + 1, input_end)};
}

// The same, given the sixteen bytes at p: found in them at once when the
// word and the white space behind it end there, as in a file of lines, so
// that the loop makes no call that would make it put its registers aside;
// searched sixteen bytes at a time otherwise.
word_bounds digit_word_at(const char *p, chunk16 bytes, const char *input_end)
{
    constexpr chunk16 nine_digits_first = {'0', '0', '0', '0', '0', '0', '0', '0', '0'};
    constexpr chunk16 nine_digits_width = {9, 9,    9,    9,    9,    9,    9,    9,
                                           9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (!bytes_in_ranges(bytes, nine_digits_first, nine_digits_width))
        return {};
    // With nine digits first, the word ends among the last eight bytes.
    const std::uint64_t white = last_eight_in_text_order(white_space_flags(bytes));
    const std::uint64_t after_end = ~white & -(white & -white);
    if (white == 0 || after_end == 0) {
        if (white == nine_digits_then_white_flags)
            return {}; // for the loop of such words
        return search_digit_word_beyond_chunk(p, white, input_end);
    }
    return {p + 8 + lowest_byte_at(white), p + 8 + lowest_byte_at(after_end)};
}

// The bounds of a word at p, of any kind, whose end and the next word's
// start both lie among the sixteen bytes at p; none otherwise, when the
// dialogue searches it.
word_bounds word_in_chunk(const char *p, chunk16 bytes)
{
    const chunk16 white = white_space_flags(bytes);
    const std::uint64_t first = first_eight_in_text_order(white);
    const std::uint64_t last = last_eight_in_text_order(white);
    if (first == 0) {
        const std::uint64_t after_end = ~last & -(last & -last);
        if (last == 0 || after_end == 0)
            return {};
        return {p + 8 + lowest_byte_at(last), p + 8 + lowest_byte_at(after_end)};
    }
    const char *const word_end = p + lowest_byte_at(first);
    if (const std::uint64_t after_end = ~first & -(first & -first); after_end != 0)
        return {word_end, p + lowest_byte_at(after_end)};
    if (~last == 0)
        return {};
    return {word_end, p + 8 + lowest_byte_at(~last)};
}

// Puts the results of the words from p on while they are nine digits whose
// white space runs on past their sixteen bytes, as in front of blank lines,
// and the slots have room, each next word found by a skip from the
// seventeenth byte; returns where it stopped.  A loop of its own, out of
// line, so that the loop of other words need not keep its constants in
// registers.
template <class Slots>
[[gnu::noinline]] const char *take_run_on_words(const Slots given, const char *p, const char *end,
                                                output_block &output)
{
    Slots slots = given;
    for (chunk16 word = load_sixteen(p); slots.has_room() && is_nine_digits_then_white_space(word);
         word = load_sixteen(p)) {
        slots.put(word, check_of_digits);
        p = skip_white_space(p + sizeof(chunk16), end);
    }
    slots.hand_back(output);
    return p;
}

// Sets the shapes kept to the word's, if it has one, and to shape as the
// former; false if it has none.  It writes where the loop keeps the shapes
// between runs, so that the loop has no local whose address is taken, which
// would give it a stack guard to check, and the loop reads both back from
// there.
[[gnu::noinline]] bool learn_shape(const char *p, word_bounds word, word_shape shape,
                                   expected_shapes &kept)
{
    const std::optional<word_shape> learned = word_shape::of_word(p, word.end, word.next);
    if (learned)
        kept = {*learned, shape};
    return learned.has_value();
}

// Puts the results of the words from p on into the slots while they are
// digit words and the slots have room; returns where it stopped.  A word's
// first sixteen bytes are loaded once, before any output is written, so that
// they need not be loaded again after it.  Out of line, with the shapes and
// the slots in locals where no output can overwrite them, the loop holds its
// values in registers, which g++ otherwise makes again for every word.
template <class Slots>
[[gnu::noinline]] const char *take_words(const Slots given, const char *p, const char *end,
                                         expected_shapes &kept, output_block &output,
                                         other_words &others)
{
    Slots slots = given; // which clang keeps in registers, where it keeps a parameter in memory
    word_shape shape = kept.shape;
    word_shape former = kept.former;
    // Where the word after the last one that did not fit starts, in this
    // run, and after the last one that fitted the former shape.
    const char *after_misfit = nullptr;
    const char *after_former = nullptr;
    for (chunk16 bytes = load_sixteen(p); slots.has_room(); bytes = load_sixteen(p)) {
        if (shape.fits(bytes)) [[likely]] {
            do {
                slots.put(bytes, check_of_digits);
                p += shape.length();
                bytes = load_sixteen(p);
            } while (shape.fits(bytes) && slots.has_room());
            if (!slots.has_room())
                break;
        }
        // A word of the shape before the last: the second in a row brings
        // it back, and the other is kept for the words between.
        if (former.fits(bytes)) {
            slots.put(bytes, check_of_digits);
            const char *const word = p;
            p += former.length();
            if (word == after_former)
                std::swap(shape, former);
            after_former = p;
            continue;
        }
        const word_bounds bounds = digit_word_at(p, bytes, end);
        if (bounds.next == nullptr) {
            // Behind other text only chained results go on; the other
            // writers stop before it, and the dialogue takes the word.
            if constexpr (Slots::goes_on_after_text) {
                const word_bounds other = word_in_chunk(p, bytes);
                if (other.next == nullptr)
                    break; // a word for the dialogue to search, or the input's end
                slots.hand_back(output);
                if (!others.take_other(p, other.end))
                    break; // an exit word
                p = other.next;
                slots = output.chained_slots();
                continue;
            } else {
                break;
            }
        }
        // The second word in a row that fits neither sets the shape, and
        // the shape before it is kept as the former.
        if (p == after_misfit && bounds.next - p < static_cast<std::ptrdiff_t>(sizeof(chunk16))) {
            if (learn_shape(p, bounds, shape, kept)) {
                shape = kept.shape;
                former = kept.former;
            }
        }
        after_misfit = bounds.next;
        // Loaded again, which costs nothing where no call came between,
        // rather than kept across a call, which costs clang a spill.
        slots.put(load_sixteen(p), check_of_digits);
        p = bounds.next;
    }
    slots.hand_back(output);
    kept = {shape, former};
    return p;
}

} // namespace

// Words of the expected shape and others, then words whose white space runs
// on past their sixteen bytes, which the first loop leaves to the second, by
// turns as long as either gets on.
const char *digit_run::take_run(const char *p, const marked_input &input, output_block &output,
                                other_words &others)
{
    for (;;) {
        output.write_results(
            [&](auto slots) { p = take_words(slots, p, input.end(), shapes_, output, others); });
        // Most often at a word for the general path, which the last byte of
        // its sixteen tells from these.
        if (!is_white_space(p[sizeof(chunk16) - 1]) ||
            !is_nine_digits_then_white_space(load_sixteen(p)))
            return p;
        const char *const run_on = p;
        output.write_results(
            [&](auto slots) { p = take_run_on_words(slots, p, input.end(), output); });
        if (p == run_on)
            return p; // no room
    }
}

void digit_run::put_digit_result(isbn10_body body, output_block &output)
{
    std::array<char, sizeof(chunk16)> bytes{};
    std::memcpy(bytes.data(), body.data(), body.size());
    const chunk16 first_sixteen = load_sixteen(bytes.data());
    output.put_digit_result(first_sixteen, check_of_digits(first_sixteen, body.data()));
}

} // namespace folvane
