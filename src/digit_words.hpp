// The dialogue's fast path: words whose first nine bytes are digits, which
// is what batch input is made of, found and converted where they stand in the
// input, whatever their length and whatever white space follows them.
#pragma once

#include "isbn10.hpp"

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
// neither white space nor digits, so that a skip of white space stops at
// the input's end, and so does a test for nine digits begun anywhere before
// it, without a test of its own.
inline constexpr std::array<char, 16> input_end_mark{};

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
    // The input from p on must end in the mark.
    // Into a copy of the layout, only the digits and the check character are
    // written.
    template <bool into_layout>
    bool take(char *&out, const char *&p, const char *end) const;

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
    void put(char *out, std::uint64_t first_eight, char ninth, char check) const;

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

// The digits are passed as values, read before any output is written, so
// that they need not be read again after it.
template <bool into_layout>
void digit_words::put(char *out, std::uint64_t first_eight, char ninth, char check) const
{
    if constexpr (!into_layout) {
        chunk16 chunks[room / 16];
        std::memcpy(chunks, text_.data(), room);
        for (std::size_t i = 0; i < room / 16; ++i)
            std::memcpy(out + 16 * i, &chunks[i], 16);
    }
    std::memcpy(out + digits_at, &first_eight, sizeof first_eight);
    out[digits_at + 8] = ninth;
    out[check_at] = check;
}

// A byte is a digit when, with the bits of '0' flipped, it is below 10:
// adding 0x76 then leaves its top bit clear.  A byte at 0x80 or above, whose
// sum could carry into the next, is caught by its own top bit.
template <bool into_layout>
bool digit_words::take(char *&out, const char *&p, const char *end) const
{
    std::uint64_t first_eight;
    std::memcpy(&first_eight, p, sizeof first_eight);
    const char ninth = p[8];
    const std::uint64_t values = first_eight ^ 0x3030303030303030;
    if (((values + 0x7676767676767676) | values) & 0x8080808080808080 ||
        static_cast<unsigned char>(ninth - '0') >= 10)
        return false;
    // Nine digits lie before the input's end mark, so the word ends at p + 9
    // or later, unless it runs on beyond what has been read.
    const char *word_end = p + isbn10_body_size;
    while (!is_white_space(*word_end))
        if (word_end++ == end)
            return false;
    const char check = isbn10_digit_check_character(isbn10_body(p, isbn10_body_size));
    put<into_layout>(out, first_eight, ninth, check);
    out += size_;
    p = word_end + 1;
    while (is_white_space(*p))
        ++p;
    return true;
}

} // namespace folvane
