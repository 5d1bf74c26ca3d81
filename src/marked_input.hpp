// The input buffer, the read that fills it, and the mark behind what it read:
// the one owner of the room behind the input that the fast path reads into.
#pragma once

#include "byte_classes.hpp"
#include "byte_stream.hpp"
#include "chunk.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace folvane {

// Bytes asked of the source in one read.  More gained nothing measurable on
// a file of nine-digit words (doc/speed.md).
inline constexpr std::size_t input_buffer_size = std::size_t{64} * 1024;

// The most that any load reads from a place before the input's end: two
// chunks, which hold a word of up to 31 bytes and the next word's start.
inline constexpr std::size_t widest_load = 2 * sizeof(chunk16);

class marked_input;

// Where the bytes of the last read end, with the mark behind them.  A
// function that may read past the end of the input takes one, and only the
// input buffer can make it: so the room behind the input is there wherever
// the type is, and nowhere else.  One pointer, passed in a register.
class marked_end {
  public:
    [[nodiscard]] const char *get() const { return end_; }

  private:
    friend class marked_input;
    explicit marked_end(const char *end) : end_(end) {}

    const char *end_;
};

// The bytes of the last read, from begin() to end(), and behind them the
// mark: mark_size zero bytes.
class marked_input {
  public:
    // Every load that starts before the input's end, or at it, ends in the
    // mark; and a zero byte is neither white space nor a digit, so a skip of
    // white space stops at the input's end, and every test of a word that the
    // end cuts short fails, without a test of the end of its own.
    static constexpr std::size_t mark_size = widest_load;
    static_assert(mark_size >= widest_load && !is_white_space('\0') && !is_digit('\0'));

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
    [[nodiscard]] marked_end marked() const { return marked_end(end()); }

  private:
    alignas(64) std::array<char, input_buffer_size + mark_size> bytes_{};
    std::size_t size_ = 0;
};

} // namespace folvane
