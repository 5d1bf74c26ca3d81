// folvane: turns the nine digits that follow 978 in an ISBN-13 into the
// matching ISBN-10, one word of standard input at a time.

#include "console.hpp"
#include "dialogue.hpp"
#include "terminal.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

namespace {

int report(std::string_view failure, int error, bool on_a_new_line);

} // namespace

int main()
{
    using folvane::same_terminal;
    using folvane::standard_error;
    using folvane::standard_input;
    using folvane::standard_output;
    // Off the stack, which may be as small as cat needs, and allocated by no one.
    static folvane::dialogue_buffers buffers;
    folvane::fd_source input(standard_input);
    folvane::fd_sink output(standard_output);
    // Asked first: a terminal that hangs up later was a terminal all the same.
    const bool at_terminal = output.is_terminal();
    const bool errors_at_output = same_terminal(standard_error, standard_output);
    // Keys typed at another terminal, or input from a file, show nothing here.
    const folvane::keyboard *keys =
        same_terminal(standard_input, standard_output) ? &input : nullptr;
    folvane::terminal_cursor cursor;
    folvane::echoed_source echoed_input(input, keys, cursor);
    folvane::shown_sink shown_output(output, keys, cursor);
    const folvane::dialogue_outcome outcome =
        folvane::run_dialogue(echoed_input, shown_output, buffers);
    // A diagnostic at the output's terminal starts a line of its own.
    const bool new_line = errors_at_output && !cursor.at_line_start();
    switch (outcome.end) {
    case folvane::dialogue_end::read_failed:
        return report("cannot read standard input", outcome.error, new_line);
    case folvane::dialogue_end::write_failed:
        return report("cannot write standard output", outcome.error, new_line);
    case folvane::dialogue_end::exit_word:
        break; // nothing more is written after an exit word, at a terminal or not
    case folvane::dialogue_end::end_of_input:
        if (at_terminal) {
            if (const int error = folvane::leave_line_start(output, cursor); error != 0)
                return report("cannot write standard output", error, new_line);
        }
        break;
    }
    return 0;
}

namespace {

// One line on standard error, the only text that ever goes there, put
// together first so that it goes out in one write; behind a line end of its
// own when the cursor of the terminal that it goes to stands in a line.
// Returns the exit status.
int report(std::string_view failure, int error, bool on_a_new_line)
{
    folvane::fd_sink errors(folvane::standard_error);
    const std::string_view line_end = errors.line_end();
    std::array<char, 256> line{};
    std::size_t used = 0;
    // Every part points somewhere, the empty one too: memcpy takes no null pointer.
    for (std::string_view part :
         {on_a_new_line ? line_end : std::string_view(""), std::string_view("folvane: "), failure,
          std::string_view(": "), std::string_view(std::strerror(error))}) {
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
