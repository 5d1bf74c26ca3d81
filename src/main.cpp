// folvane: turns the nine digits that follow 978 in an ISBN-13 into the
// matching ISBN-10, one word of standard input at a time.

#include "console.hpp"
#include "dialogue.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

namespace {

// Whether a terminal's cursor stands at the start of a line, as far as the
// program can tell from the bytes that passed over it: its own output, and
// the echo of what was typed.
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

// The input, whose bytes a terminal echoes where they are typed.
class echoed_source final : public folvane::byte_source {
  public:
    echoed_source(folvane::fd_source &input, terminal_cursor &cursor)
        : input_(input), cursor_(input.is_terminal() ? &cursor : nullptr)
    {
    }
    folvane::io_result read(std::span<char> buffer) override
    {
        const folvane::io_result got = input_.read(buffer);
        if (cursor_ != nullptr)
            cursor_->passed_over(buffer.first(got.bytes));
        return got;
    }

  private:
    folvane::fd_source &input_;
    terminal_cursor *cursor_ = nullptr; // none where the input is not typed at a terminal
};

// The output, with the cursor following what was written.
class shown_sink final : public folvane::byte_sink {
  public:
    shown_sink(folvane::fd_sink &output, terminal_cursor &cursor) : output_(output), cursor_(cursor)
    {
    }
    int write_all(std::span<const char> bytes) override
    {
        const int error = output_.write_all(bytes);
        if (error == 0)
            cursor_.passed_over(bytes);
        return error;
    }
    [[nodiscard]] std::string_view line_end() const override { return output_.line_end(); }

  private:
    folvane::fd_sink &output_;
    terminal_cursor &cursor_;
};

int report(std::string_view failure, int error);

} // namespace

int main()
{
    // Off the stack, which may be as small as cat needs, and allocated by no one.
    static folvane::dialogue_buffers buffers;
    folvane::fd_source input(folvane::standard_input);
    folvane::fd_sink output(folvane::standard_output);
    terminal_cursor cursor;
    echoed_source echoed_input(input, cursor);
    shown_sink shown_output(output, cursor);
    const folvane::dialogue_outcome outcome =
        folvane::run_dialogue(echoed_input, shown_output, buffers);
    switch (outcome.end) {
    case folvane::dialogue_end::read_failed:
        return report("cannot read standard input", outcome.error);
    case folvane::dialogue_end::write_failed:
        return report("cannot write standard output", outcome.error);
    case folvane::dialogue_end::exit_word:
    case folvane::dialogue_end::end_of_input:
        // At a terminal, leave the cursor at a line's start, so that the
        // shell's prompt that follows starts a line of its own.  The echo of
        // the Enter that ended the last line read has put it there, unless
        // a prompt went out behind it (an exit word behind another word) or
        // the input ended without one (Ctrl-D).
        if (output.is_terminal() && !cursor.at_line_start()) {
            if (const int error = output.write_all(output.line_end()); error != 0)
                return report("cannot write standard output", error);
        }
        break;
    }
    return 0;
}

namespace {

// One line on standard error, the only text that ever goes there, put
// together first so that it goes out in one write.  Returns the exit status.
int report(std::string_view failure, int error)
{
    folvane::fd_sink errors(folvane::standard_error);
    const std::string_view line_end = errors.line_end();
    std::array<char, 256> line{};
    std::size_t used = 0;
    for (std::string_view part : {std::string_view("folvane: "), failure, std::string_view(": "),
                                  std::string_view(std::strerror(error))}) {
        const std::size_t count = std::min(part.size(), line.size() - line_end.size() - used);
        std::memcpy(line.data() + used, part.data(), count);
        used += count;
    }
    std::memcpy(line.data() + used, line_end.data(), line_end.size());
    // Should this fail too, there is nowhere left to say so.
    (void)errors.write_all({line.data(), used + line_end.size()});
    return 1;
}

} // namespace
