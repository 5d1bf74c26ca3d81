// Where a terminal's cursor stands, as far as the program can tell from the
// bytes that pass over it: its own output, and the echo of what is typed.
// When the input ends, the program leaves the cursor at a line's start, so
// that the shell's prompt that follows starts a line of its own.
#pragma once

#include "byte_stream.hpp"

#include <span>
#include <string_view>

namespace folvane {

class terminal_cursor {
  public:
    void passed_over(std::span<const char> bytes)
    {
        if (!bytes.empty())
            at_line_start_ = bytes.back() == '\n';
    }
    [[nodiscard]] bool at_line_start() const { return at_line_start_; }

  private:
    bool at_line_start_ = true;
};

// The input, whose bytes a terminal echoes where they are typed: the cursor
// follows them when there is one, that is when the input is a terminal.
class echoed_source final : public byte_source {
  public:
    echoed_source(byte_source &input, terminal_cursor *cursor) : input_(input), cursor_(cursor) {}
    [[nodiscard]] io_result read(std::span<char> buffer) override;

  private:
    byte_source &input_;
    terminal_cursor *cursor_ = nullptr;
};

// The output, with the cursor following what was written.
class shown_sink final : public byte_sink {
  public:
    shown_sink(byte_sink &output, terminal_cursor &cursor) : output_(output), cursor_(cursor) {}
    [[nodiscard]] int write_all(std::span<const char> bytes) override;
    [[nodiscard]] std::string_view line_end() const override { return output_.line_end(); }

  private:
    byte_sink &output_;
    terminal_cursor &cursor_;
};

// Ends the line that the cursor stands in, unless it stands at a line's
// start: the echo of the Enter that ended the last line read puts it there,
// unless a prompt went out behind it or the input ended without one
// (Ctrl-D).  Returns 0 or the errno value of the failed write.
[[nodiscard]] int leave_line_start(byte_sink &output, const terminal_cursor &cursor);

} // namespace folvane
