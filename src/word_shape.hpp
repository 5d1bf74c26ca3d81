// How a digit word looks, with the white space behind it and the next
// word's first byte.  Files are mostly made of words of one shape, and a word
// of the last one's shape needs no other test: its end and the next word's
// start are known without a search.
#pragma once

#include "isbn10.hpp"
#include "swar.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace folvane {

// A range for each of the sixteen bytes from a word's start, given by its
// first byte and its width less one: digits, the white bytes from tab to
// carriage return (so that tab-separated lines and LF lines share a shape),
// a space, any byte but those from tab to space, or any byte.
class word_shape {
  public:
    // The shape of a word of digits followed by white_space, then the next
    // word's first byte, which shows that the white space ends there:
    // fifteen bytes at most before that byte.
    word_shape(std::size_t digits, std::string_view white_space);
    word_shape() : word_shape(isbn10_body_size, "\n") {}

    // From a word's start to the next word's.
    [[nodiscard]] std::size_t length() const { return length_; }

    // Whether the sixteen bytes at p, which must be readable, fit.
    [[nodiscard]] bool fits(const char *p) const { return fits(load_sixteen(p)); }
    [[nodiscard]] bool fits(chunk16 bytes) const { return bytes_in_ranges(bytes, first_, width_); }

    // The shape of the word from word to word_end, whose first nine bytes
    // are digits, with the white space up to next: none unless the rest of
    // the word is digits too and the next word's first byte lies within
    // sixteen bytes of its start.  The sixteen bytes at word must be
    // readable.
    static std::optional<word_shape> of_word(const char *word, const char *word_end,
                                             const char *next);

  private:
    // The shape of the sixteen bytes given, whose first digits bytes are
    // digits, then white space up to length, then the next word.
    word_shape(chunk16 bytes, std::size_t digits, std::size_t length);

    chunk16 first_{};
    chunk16 width_{};
    std::size_t length_ = 0;
};

// Built with a few operations on whole vectors, since a loop that sets their
// elements one at a time copies them whole for every element.
inline word_shape::word_shape(chunk16 bytes, std::size_t digits, std::size_t length)
    : length_(length)
{
    constexpr chunk16 at = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto digits_end = static_cast<unsigned char>(digits);
    const auto next = static_cast<unsigned char>(length);
    const auto digit = at < digits_end;
    const auto beyond = at > next;
    const auto space = bytes == ' ';
    const chunk16 white_first = space ? chunk16{} + ' ' : chunk16{} + '\t';
    const chunk16 white_width = space ? chunk16{} : chunk16{} + ('\r' - '\t');
    const chunk16 fixed_first = digit ? chunk16{} + '0' : beyond ? chunk16{} : white_first;
    const chunk16 fixed_width = digit    ? chunk16{} + ('9' - '0')
                                : beyond ? chunk16{} + 0xFF
                                         : white_width;
    // The next word's first byte: any from '!' round to backspace, which
    // leaves out the white space, so that a word of any kind may follow.
    first_ = at == next ? chunk16{} + '!' : fixed_first;
    width_ = at == next ? chunk16{} + ('\b' - '!' + 256) : fixed_width;
}

inline word_shape::word_shape(std::size_t digits, std::string_view white_space)
    : word_shape(
          [&] {
              std::array<char, sizeof(chunk16)> bytes{};
              std::fill_n(bytes.begin(), digits, '0');
              std::copy(white_space.begin(), white_space.end(), bytes.begin() + digits);
              bytes[digits + white_space.size()] = '0';
              return load_sixteen(bytes.data());
          }(),
          digits, digits + white_space.size())
{
}

inline std::optional<word_shape> word_shape::of_word(const char *word, const char *word_end,
                                                     const char *next)
{
    if (next - word >= static_cast<std::ptrdiff_t>(sizeof first_) ||
        !std::all_of(word + isbn10_body_size, word_end, is_digit))
        return std::nullopt;
    return word_shape(load_sixteen(word), static_cast<std::size_t>(word_end - word),
                      static_cast<std::size_t>(next - word));
}

} // namespace folvane
