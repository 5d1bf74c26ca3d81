// The input buffer, the read that fills it, and the mark behind what it read.
#pragma once

#include "byte_stream.hpp"
#include "swar.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace folvane {

// Bytes asked of the source in one read.  More gained nothing measurable on
// a file of nine-digit words (doc/speed.md).
inline constexpr std::size_t input_buffer_size = std::size_t{64} * 1024;

// The bytes of the last read, from begin() to end(), and behind them a mark:
// bytes that are neither white space nor digits, so that a skip of white
// space stops at the input's end, and so do the tests of a word begun
// anywhere before it, without a test of their own.  Every byte up to
// end() + mark_size may be read.
class marked_input {
  public:
    // The most that a test of a word reads from its start: one load of a
    // chunk.  Each place that loads one at a word's start says that it needs
    // this much.
    static constexpr std::size_t mark_size = sizeof(chunk16);

    // Reads into the buffer, at most input_buffer_size bytes, and marks their
    // end.  What it held before is gone.
    [[nodiscard]] io_result fill(byte_source &source)
    {
        size_ = 0;
        const io_result got = source.read(std::span(bytes_).first(input_buffer_size));
        if (got.error == 0)
            size_ = got.bytes;
        std::memset(bytes_.data() + size_, 0, mark_size);
        return got;
    }

    [[nodiscard]] const char *begin() const { return bytes_.data(); }
    [[nodiscard]] const char *end() const { return bytes_.data() + size_; }

  private:
    alignas(64) std::array<char, input_buffer_size + mark_size> bytes_{};
    std::size_t size_ = 0;
};

} // namespace folvane
