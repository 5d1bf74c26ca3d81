// The dialogue's fast path: words whose first nine bytes are digits, which
// is what batch input is made of, found and converted where they stand in the
// input, whatever their length and whatever white space follows them.
#pragma once

#include "isbn10.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane {

// Sixteen bytes that a loop keeps in one register where the machine has
// registers that wide, and copies in one load and one store.
using chunk16 [[gnu::vector_size(16)]] = unsigned char;

inline constexpr std::string_view title = "Folvane";
inline constexpr std::string_view prompt = "Enter Upper Range: 978";
inline constexpr std::string_view result_start = "ISBN=";
inline constexpr std::size_t longest_line_end = 2; // CR LF

// The end of a result line, its empty line and the next title line and prompt.
inline constexpr std::size_t longest_cycle_end =
    3 * longest_line_end + title.size() + prompt.size();

// Tab, line feed, vertical tab, form feed, carriage return and space, tested
// as one bit of a mask rather than by comparisons.
constexpr bool is_white_space(char c)
{
    constexpr std::uint64_t white =
        1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' | 1ULL << '\r';
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' && (white >> code & 1) != 0;
}

// What the dialogue writes behind the input it has read: bytes that are
// neither white space nor digits, so that a skip of white space stops at the
// input's end, and so do the tests of a word begun anywhere before it, which
// read sixteen bytes at most, without a test of their own.
inline constexpr std::array<char, 16> input_end_mark{};

constexpr bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// How a digit word looks, with its white space and the next word's start,
// as a range for each of the sixteen bytes from its start, given by its
// first byte and its width less one: digits, the white bytes from tab to
// carriage return, a space, or any byte.  Files are mostly made of words of
// one shape, and a word of the last one's shape needs no other test: its
// end and the next word's start are known without a search.
struct word_shape {
    chunk16 first{};
    chunk16 width{};
    std::size_t length = 0; // from the word's start to the next word's
    // The start of the word after the last one that did not fit, since a
    // single word of another shape should not undo the shape of the rest.
    const char *after_misfit = nullptr;

    // The shape of a word of digits followed by white_space, then a digit,
    // which shows that the white space ends there: fifteen bytes at most
    // before that digit.
    word_shape(std::size_t digits, std::string_view white_space);
    word_shape() : word_shape(isbn10_body_size, "\n") {}

    // Whether the sixteen bytes at p lie in their ranges: whether, less the
    // ranges' first bytes, none exceeds its range's width.
    bool fits(const char *p) const
    {
        chunk16 bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const chunk16 offsets = bytes - first;
        const chunk16 excess = offsets - (offsets < width ? offsets : width);
        std::uint64_t halves[2];
        std::memcpy(halves, &excess, sizeof halves);
        return (halves[0] | halves[1]) == 0;
    }
};

inline word_shape::word_shape(std::size_t digits, std::string_view white_space)
    : length(digits + white_space.size())
{
    for (std::size_t i = 0; i < sizeof first; ++i) {
        const auto range = [&](char low, char high) {
            first[i] = static_cast<unsigned char>(low);
            width[i] = static_cast<unsigned char>(high - low);
        };
        if (i < digits || i == length)
            range('0', '9');
        else if (i > length)
            range('\0', '\xFF');
        else if (white_space[i - digits] == ' ')
            range(' ', ' ');
        else
            range('\t', '\r');
    }
}

// The output of a word that begins with nine digits: "ISBN=", the digits, a
// one-byte check character, then the cycle's end in the output's line ends,
// laid out once.  The title line and prompt and the cycle's end, which the
// general path writes, are read from the same text.
class digit_words {
  public:
    // What a result may write from where it starts, beyond its own length:
    // whole copies of the layout, whatever the line end, are cheaper than
    // copies of its exact length.
    static constexpr std::size_t room = 64;

    explicit digit_words(std::string_view line_end);

    // The length of the output of one word.
    std::size_t size() const { return size_; }

    // Copies the layout to first, as many whole times as fit in bytes, so
    // that results can then be written into it; returns the end of the last.
    char *lay_out(char *first, std::size_t bytes) const;

    // If the word at p, whose first byte is no white space, begins with nine
    // digits and ends before end, writes its result and the next title line
    // and prompt at out, and moves out on and p to the next word or to end.
    // The input from p on must end in the mark.  Into a copy of the layout,
    // only the digits and the check character are written.  A word that has
    // not the shape to expect costs a search, and the second such word in a
    // row sets the shape to expect.
    template <bool into_layout>
    bool take(char *&out, const char *&p, const char *end, word_shape &shape) const;

    std::string_view cycle_end() const
    {
        return {text_.data() + check_at + 1, size_ - check_at - 1};
    }
    std::string_view title_and_prompt() const
    {
        return {text_.data() + title_at_, size_ - title_at_};
    }

  private:
    static constexpr std::size_t digits_at = result_start.size();
    static constexpr std::size_t check_at = digits_at + isbn10_body_size;

    template <bool into_layout>
    void put(char *out, chunk16 word, char check) const;

    std::array<char, room> text_{};
    std::size_t size_;
    std::size_t title_at_;
};

inline digit_words::digit_words(std::string_view line_end)
{
    char *out = text_.data();
    for (std::string_view part : {result_start, std::string_view("0123456789"), line_end, line_end,
                                  title, line_end, prompt}) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    size_ = static_cast<std::size_t>(out - text_.data());
    title_at_ = check_at + 1 + 2 * line_end.size();
}

inline char *digit_words::lay_out(char *first, std::size_t bytes) const
{
    for (; bytes >= size_; bytes -= size_, first += size_)
        std::memcpy(first, text_.data(), size_);
    return first;
}

// The word's first sixteen bytes are passed as a value, read before any
// output is written, so that they need not be read again after it.  Into a
// copy of the layout they are written whole and the layout behind the check
// character written again over them: fewer instructions than the nine
// digits alone, which take two stores and a merge.
template <bool into_layout>
void digit_words::put(char *out, chunk16 word, char check) const
{
    if constexpr (into_layout) {
        std::memcpy(out + digits_at, &word, sizeof word);
        std::memcpy(out + check_at + 1, text_.data() + check_at + 1, 8);
    } else {
        chunk16 chunks[room / 16];
        std::memcpy(chunks, text_.data(), room);
        for (std::size_t i = 0; i < room / 16; ++i)
            std::memcpy(out + 16 * i, &chunks[i], 16);
        std::memcpy(out + digits_at, &word, isbn10_body_size);
    }
    out[check_at] = check;
}

// The next word's start behind the word at p, if that begins with nine
// digits and its end has been read.  The shape of the word becomes the one
// to expect next if the word before it did not fit either, and if it and
// the next word's first byte fit in sixteen bytes and it has only digits.
inline const char *find_next_word(const char *p, const char *end, word_shape &shape)
{
    std::uint64_t first_eight;
    std::memcpy(&first_eight, p, sizeof first_eight);
    const std::uint64_t values = first_eight ^ 0x3030303030303030;
    // A byte is a digit when, with the bits of '0' flipped, it is below 10:
    // adding 0x76 then leaves its top bit clear.  A byte at 0x80 or above,
    // whose sum could carry into the next, is caught by its own top bit.
    if (((values + 0x7676767676767676) | values) & 0x8080808080808080 || !is_digit(p[8]))
        return nullptr;
    const char *word_end = p + isbn10_body_size;
    while (!is_white_space(*word_end))
        if (word_end++ == end)
            return nullptr;
    const char *next = word_end + 1;
    while (is_white_space(*next)) // the mark ends the white space at the latest
        ++next;
    const auto digits = static_cast<std::size_t>(word_end - p);
    if (p == shape.after_misfit && next - p < static_cast<std::ptrdiff_t>(sizeof shape.first) &&
        std::all_of(p + isbn10_body_size, word_end, is_digit))
        shape = word_shape(digits, {word_end, next});
    shape.after_misfit = next;
    return next;
}

template <bool into_layout>
bool digit_words::take(char *&out, const char *&p, const char *end, word_shape &shape) const
{
    const char *next = p + shape.length;
    if (!shape.fits(p)) [[unlikely]] {
        next = find_next_word(p, end, shape);
        if (next == nullptr)
            return false;
    }
    chunk16 word;
    std::memcpy(&word, p, sizeof word);
    const char check = isbn10_digit_check_character(isbn10_body(p, isbn10_body_size));
    put<into_layout>(out, word, check);
    out += size_;
    p = next;
    return true;
}

} // namespace folvane
