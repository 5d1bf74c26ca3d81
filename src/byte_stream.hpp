// Where the dialogue's bytes come from and go to, and what a terminal says of
// the keys typed at it.  The console implements these over file descriptors;
// tests implement them in memory.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace folvane {

// error is an errno value, 0 on success.  A successful read of no bytes is
// the end of input.
struct io_result {
    std::size_t bytes = 0;
    int error = 0;
};

class byte_source {
  public:
    // Reads at least one byte into buffer unless the input has ended or the
    // read failed.
    [[nodiscard]] virtual io_result read(std::span<char> buffer) = 0;

  protected:
    ~byte_source() = default;
};

class byte_sink {
  public:
    // Writes all of bytes, or fails: returns 0 or an errno value.
    [[nodiscard]] virtual int write_all(std::span<const char> bytes) = 0;

    // How lines end in the text that goes here: a line feed, or a carriage
    // return and a line feed where the platform's text files end lines so.
    [[nodiscard]] virtual std::string_view line_end() const { return "\n"; }

  protected:
    ~byte_sink() = default;
};

// The keys typed at a terminal, which it shows (echoes) as they are typed,
// not as they are read.
class keyboard {
  public:
    // How many bytes typed are waiting to be read; 0 where the system cannot
    // tell, or shows keys only as they are read.
    [[nodiscard]] virtual std::size_t bytes_waiting() const = 0;

    // Whether the terminal shows the keys typed at it: false with its echo off.
    [[nodiscard]] virtual bool echoes() const = 0;

    // How many bytes the last read took from the terminal, all of them
    // typed: more than it handed on where a byte 26 ended the input among
    // them.  The rest still lie in its buffer behind those handed on.
    [[nodiscard]] virtual std::size_t bytes_last_read() const = 0;

  protected:
    ~keyboard() = default;
};

} // namespace folvane
