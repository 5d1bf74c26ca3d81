// Where a terminal's cursor stands, as far as the program can tell from the
// bytes that the terminal shows: its own output, and the echo of the keys
// typed at it.  A terminal echoes keys as they are typed, not as the program
// reads them: bytes typed ahead of an output (waiting to be read when it went
// out) were shown before it, and with the echo off nothing typed is shown.
// When the input ends, and before a diagnostic, the program leaves the
// cursor at a line's start, so that what follows starts a line of its own;
// so does an answer that would stand behind the keys typed in its line.
#pragma once

#include "byte_stream.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace folvane {

class terminal_cursor {
  public:
    // The output went out; typed_ahead bytes typed were then waiting to be
    // read, and the terminal had shown them before it.
    void output_shown(std::span<const char> bytes, std::size_t typed_ahead);

    // Bytes typed at the terminal were read; echoed says whether the
    // terminal shows keys as they are typed.
    void keys_read(std::span<const char> bytes, bool echoed);

    // Whether the last byte that the terminal showed is a line feed.  A
    // carriage return alone leaves the cursor on a line that holds text.
    [[nodiscard]] bool at_line_start() const { return at_line_start_; }

    // Whether an output would stand right behind the keys last read, in
    // their line: their echo came last and left the cursor in the middle of
    // it, as a Ctrl-D there does.  With typed_ahead bytes typed and still to
    // be read, their echo came last, and ended a line as a rule.
    [[nodiscard]] bool behind_typed_keys(std::size_t typed_ahead) const
    {
        return behind_typed_keys_ && typed_ahead == 0;
    }

  private:
    bool at_line_start_ = true;
    bool behind_typed_keys_ = false; // in their line, with nothing shown since
    std::size_t typed_ahead_ = 0;    // of the bytes still to be read
};

// The input.  When keys is given, the input is typed at the terminal that
// the output goes to, and the cursor follows its echo: keys is then the
// keyboard of input itself, which says what each of its reads took.
class echoed_source final : public byte_source {
  public:
    echoed_source(byte_source &input, const keyboard *keys, terminal_cursor &cursor)
        : input_(input), keys_(keys), cursor_(cursor)
    {
    }
    [[nodiscard]] io_result read(std::span<char> buffer) override;

  private:
    byte_source &input_;
    const keyboard *keys_ = nullptr;
    terminal_cursor &cursor_;
};

// The output, with the cursor following what was written, and noting what
// was typed ahead of it when keys is given.  Output that would stand behind
// the keys typed in the cursor's line goes behind a line end of its own, so
// that an answer never reads as part of the word it answers.
class shown_sink final : public byte_sink {
  public:
    shown_sink(byte_sink &output, const keyboard *keys, terminal_cursor &cursor)
        : output_(output), keys_(keys), cursor_(cursor)
    {
    }
    [[nodiscard]] int write_all(std::span<const char> bytes) override;
    [[nodiscard]] std::string_view line_end() const override { return output_.line_end(); }

  private:
    byte_sink &output_;
    const keyboard *keys_ = nullptr;
    terminal_cursor &cursor_;
};

// Ends the line that the cursor stands in, unless it stands at a line's
// start.  Returns 0 or the errno value of the failed write.
[[nodiscard]] int leave_line_start(byte_sink &output, const terminal_cursor &cursor);

} // namespace folvane
