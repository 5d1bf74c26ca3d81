// The shapes of 32 bytes: a nine-digit word before blank lines, whose white
// space goes on past its first sixteen bytes, and two words of two shapes
// by turns.  Each is tested in one test of both chunks.
#pragma once

#include "byte_classes.hpp"
#include "chunk.hpp"
#include "word_shape.hpp"

#include <array>
#include <cstddef>

namespace folvane {

// The shape of the 32 bytes of a nine-digit word whose white space goes on
// past its first sixteen, as in front of blank lines: nine digits, then
// white space from tab to carriage return up to the next word's start at
// the next_at-th byte of the second sixteen, then any byte.  The second
// sixteen's ranges are looked up from a table, one entry for each place.
class white_space_behind_chunk {
  public:
    explicit white_space_behind_chunk(std::size_t next_at);

    // Whether the word's first sixteen bytes and the sixteen behind them fit.
    [[nodiscard]] bool fits(chunk16 bytes, chunk16 behind) const
    {
        return bytes_in_ranges(bytes, nine_digits_then_line_ends.first,
                               nine_digits_then_line_ends.width, behind, first_, width_);
    }

  private:
    chunk16 first_;
    chunk16 width_;
};

// The first bytes, then the widths, of each place of the next word's start.
inline constexpr auto white_space_behind_chunk_ranges = [] {
    constexpr std::size_t size = sizeof(chunk16);
    std::array<std::array<unsigned char, 2 * sizeof(chunk16)>, size> table{};
    for (std::size_t next_at = 0; next_at < size; ++next_at) {
        for (std::size_t at = 0; at < size; ++at) {
            table[next_at][at] = at < next_at ? '\t' : at == next_at ? '!' : 0;
            table[next_at][size + at] = at < next_at    ? '\r' - '\t'
                                        : at == next_at ? '\b' - '!' + 256
                                                        : 0xFF;
        }
    }
    return table;
}();

inline white_space_behind_chunk::white_space_behind_chunk(std::size_t next_at)
    : first_(load_sixteen(
          reinterpret_cast<const char *>(white_space_behind_chunk_ranges[next_at].data()))),
      width_(load_sixteen(reinterpret_cast<const char *>(
          white_space_behind_chunk_ranges[next_at].data() + sizeof(chunk16))))
{
}

// Two words, one of each of two shapes, one behind the other, with the next
// word's start, within 32 bytes: the lines of a file that takes turns
// between two shapes, tested two at a time.  Made once for each pair of
// shapes, byte by byte.
class shape_pair {
  public:
    // A pair that fits no bytes.
    shape_pair() = default;

    // The first word's shape, then the second's: each reaches fifteen bytes
    // at most, so both and the next word's first byte lie within 32.
    shape_pair(const word_shape &first, const word_shape &second);

    [[nodiscard]] bool fits_any() const { return length_ != 0; }
    // From the first word's start to the second's, and to the next word's.
    [[nodiscard]] std::size_t first_length() const { return first_length_; }
    [[nodiscard]] std::size_t length() const { return length_; }

    // Whether the 32 bytes from a word's start, given as two chunks, fit;
    // never for a pair that fits no bytes.
    [[nodiscard]] bool fits(chunk16 bytes, chunk16 behind) const
    {
        return bytes_in_ranges(bytes, first_[0], width_[0], behind, first_[1], width_[1]);
    }

  private:
    chunk16 first_[2]{chunk16{} + 1, chunk16{} + 1}; // a byte of 1 then nothing: no word
    chunk16 width_[2]{};
    std::size_t first_length_ = 0;
    std::size_t length_ = 0;
};

inline shape_pair::shape_pair(const word_shape &first, const word_shape &second)
{
    constexpr std::size_t size = sizeof(chunk16);
    std::array<unsigned char, 2 * size> lows{};
    std::array<unsigned char, 2 * size> widths{};
    widths.fill(0xFF);
    for (std::size_t at = 0; at < first.length(); ++at) {
        lows[at] = first.first_[at];
        widths[at] = first.width_[at];
    }
    for (std::size_t at = 0; at < size; ++at) {
        lows[first.length() + at] = second.first_[at];
        widths[first.length() + at] = second.width_[at];
    }
    for (std::size_t half = 0; half < 2; ++half) {
        first_[half] = load_sixteen(reinterpret_cast<const char *>(lows.data() + half * size));
        width_[half] = load_sixteen(reinterpret_cast<const char *>(widths.data() + half * size));
    }
    first_length_ = first.length();
    length_ = first.length() + second.length();
}

} // namespace folvane
