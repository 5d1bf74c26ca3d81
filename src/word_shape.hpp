// How a digit word looks, with the white space behind it and the next
// word's first byte.  Files are mostly made of words of one shape, and a word
// of the last one's shape needs no other test: its end and the next word's
// start are known without a search.
#pragma once

#include "isbn10.hpp"
#include "swar.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace folvane {

// A range for each of the sixteen bytes from a word's start, given by its
// first byte and its width less one: digits, the white bytes from tab to
// carriage return (so that tab-separated lines and LF lines share a shape),
// a space, or any byte.
class word_shape {
  public:
    // The shape of a word of digits followed by white_space, then a digit,
    // which shows that the white space ends there: fifteen bytes at most
    // before that digit.
    word_shape(std::size_t digits, std::string_view white_space);
    word_shape() : word_shape(isbn10_body_size, "\n") {}

    // From a word's start to the next word's.
    [[nodiscard]] std::size_t length() const { return length_; }

    // Whether the sixteen bytes at p, which must be readable, fit.
    [[nodiscard]] bool fits(const char *p) const
    {
        return bytes_in_ranges(load_sixteen(p), first_, width_);
    }

    // The shape of the word from word to word_end, whose first nine bytes
    // are digits, with the white space up to next: none unless the rest of
    // the word is digits too and the next word's first byte lies within
    // sixteen bytes of its start.
    static std::optional<word_shape> of_word(const char *word, const char *word_end,
                                             const char *next);

  private:
    chunk16 first_{};
    chunk16 width_{};
    std::size_t length_ = 0;
};

inline word_shape::word_shape(std::size_t digits, std::string_view white_space)
    : length_(digits + white_space.size())
{
    for (std::size_t i = 0; i < sizeof first_; ++i) {
        const auto range = [&](char low, char high) {
            first_[i] = static_cast<unsigned char>(low);
            width_[i] = static_cast<unsigned char>(high - low);
        };
        if (i < digits || i == length_)
            range('0', '9');
        else if (i > length_)
            range('\0', '\xFF');
        else if (white_space[i - digits] == ' ')
            range(' ', ' ');
        else
            range('\t', '\r');
    }
}

inline std::optional<word_shape> word_shape::of_word(const char *word, const char *word_end,
                                                     const char *next)
{
    if (next - word >= static_cast<std::ptrdiff_t>(sizeof first_) ||
        !std::all_of(word + isbn10_body_size, word_end, is_digit))
        return std::nullopt;
    return word_shape(static_cast<std::size_t>(word_end - word), {word_end, next});
}

} // namespace folvane
