#include "digit_run.hpp"

#include "isbn10.hpp"
#include "swar.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <optional>

namespace folvane {
namespace {

// Where a word ends and the next one starts.
struct word_bounds {
    const char *end = nullptr;
    const char *next = nullptr;
};

// The searches of white space load sixteen bytes at a time from anywhere
// before the input's end, and rely on the mark to end a run of white space.
static_assert(marked_input::mark_size >= sizeof(chunk16));

// The bounds of the word at p, which begins with nine digits, if its end
// has been read; none otherwise.  white holds the white space flags of the
// word's bytes from the ninth to the sixteenth, all set from the first that
// is, or none: then the word runs on beyond them.  Out of line, as few
// words need it, so that the loop need not keep the registers that the
// searches take.
[[gnu::noinline]] word_bounds search_digit_word(const char *p, std::uint64_t white,
                                                const char *input_end)
{
    if (white != 0) // the white space runs on from the sixteenth byte, all of it read
        return {p + 8 + std::countr_zero(white) / 8,
                skip_white_space(p + sizeof(chunk16), input_end)};
    const char *word_end = find_white_space(p + isbn10_body_size, input_end);
    if (word_end == input_end)
        return {};
    return {word_end, skip_white_space(word_end + 1, input_end)};
}

// The same, given the sixteen bytes at p: found in them at once when the
// word and the white space behind it end there, as in a file of lines, so
// that the loop makes no call that would make it put its registers aside;
// searched sixteen bytes at a time otherwise.
word_bounds find_digit_word(const char *p, chunk16 bytes, const char *input_end)
{
    constexpr chunk16 nine_digits_first = {'0', '0', '0', '0', '0', '0', '0', '0', '0'};
    constexpr chunk16 nine_digits_width = {9, 9,    9,    9,    9,    9,    9,    9,
                                           9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (!bytes_in_ranges(bytes, nine_digits_first, nine_digits_width))
        return {};
    // With nine digits first, the word ends among the last eight bytes.
    const std::uint64_t white = last_eight_of(white_space_flags(bytes));
    const std::uint64_t after_end = ~white & -(white & -white);
    if (white == 0 || after_end == 0)
        return search_digit_word(p, white, input_end);
    return {p + 8 + std::countr_zero(white) / 8, p + 8 + std::countr_zero(after_end) / 8};
}

[[gnu::noinline]] std::optional<word_shape> shape_of_word(const char *p, word_bounds word)
{
    return word_shape::of_word(p, word.end, word.next);
}

// Fills results into the slots from out on while the words at p are digit
// words; returns the end of the last result.  The word's first sixteen bytes
// are read before any output is written, so that they need not be read again
// after it.  Words of the expected shape go round a loop of their own, which
// the search for any other word does not enter, so that both compilers keep
// that loop's values in registers.
template <bool laid_out>
char *fill(char *out, const char *last, const char *&p, const char *end, word_shape &shape,
           const char *&after_misfit, const result_layout &layout)
{
    const auto put = [&](const char *word_at) {
        const chunk16 word = load_sixteen(word_at);
        const char check = isbn10_digit_check_character(first_eight_of(word), word_at[8]);
        if constexpr (laid_out)
            layout.write_into_copy(out, word, check);
        else
            layout.write_whole(out, word, check);
        out += layout.size();
    };
    while (out <= last) {
        if (shape.fits(p)) [[likely]] {
            do {
                put(p);
                p += shape.length();
            } while (out <= last && shape.fits(p));
            continue;
        }
        const word_bounds word = find_digit_word(p, load_sixteen(p), end);
        if (word.next == nullptr)
            break;
        // The second word in a row that does not fit sets the shape.
        if (p == after_misfit && word.next - p < static_cast<std::ptrdiff_t>(sizeof(chunk16))) {
            if (const auto learned = shape_of_word(p, word))
                shape = *learned;
        }
        after_misfit = word.next;
        put(p);
        p = word.next;
    }
    return out;
}

// Out of line, with the layout and the shape copied where no output can
// overwrite them, each loop holds its constants in registers, which g++
// otherwise makes again for every word.
template <bool laid_out>
[[gnu::noinline]] const char *take_words(result_slots slots, const char *p,
                                         const marked_input &input, output_block &output,
                                         word_shape &kept_shape, const result_layout &kept_layout)
{
    const result_layout layout = kept_layout;
    word_shape shape = kept_shape;
    // Where the word after the last one that did not fit starts, in this run.
    const char *after_misfit = nullptr;
    const char *const end = input.end();
    for (; slots.first <= slots.last; slots = output.free_slots()) {
        assert(slots.laid_out == laid_out);
        char *const filled =
            fill<laid_out>(slots.first, slots.last, p, end, shape, after_misfit, layout);
        output.filled_to(filled);
        if (filled <= slots.last)
            break; // at a word for the general path
    }
    kept_shape = shape;
    return p;
}

} // namespace

// Slots stay laid out, or not, for a whole run: only other output gives
// them up, and only a flush brings them back.
const char *digit_run::take_run(const char *p, const marked_input &input, output_block &output)
{
    const result_slots slots = output.free_slots();
    return slots.laid_out ? take_words<true>(slots, p, input, output, shape_, layout_)
                          : take_words<false>(slots, p, input, output, shape_, layout_);
}

void digit_run::put_digit_result(isbn10_body body, output_block &output) const
{
    std::array<char, sizeof(chunk16)> bytes{};
    std::memcpy(bytes.data(), body.data(), body.size());
    const chunk16 word = load_sixteen(bytes.data());
    const char check = isbn10_digit_check_character(body);
    const result_slots slots = output.free_slots();
    assert(slots.first <= slots.last);
    if (slots.laid_out)
        layout_.write_into_copy(slots.first, word, check);
    else
        layout_.write_whole(slots.first, word, check);
    output.filled_to(slots.first + layout_.size());
}

} // namespace folvane
