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

int report(std::string_view failure, int error);

} // namespace

int main()
{
    // Off the stack, which may be as small as cat needs, and allocated by no one.
    static folvane::dialogue_buffers buffers;
    folvane::fd_source input(folvane::standard_input);
    folvane::fd_sink output(folvane::standard_output);
    folvane::terminal_cursor cursor;
    folvane::echoed_source echoed_input(input, input.is_terminal() ? &cursor : nullptr);
    folvane::shown_sink shown_output(output, cursor);
    const folvane::dialogue_outcome outcome =
        folvane::run_dialogue(echoed_input, shown_output, buffers);
    switch (outcome.end) {
    case folvane::dialogue_end::read_failed:
        return report("cannot read standard input", outcome.error);
    case folvane::dialogue_end::write_failed:
        return report("cannot write standard output", outcome.error);
    case folvane::dialogue_end::exit_word:
        break; // nothing more is written after an exit word, at a terminal or not
    case folvane::dialogue_end::end_of_input:
        if (output.is_terminal()) {
            if (const int error = folvane::leave_line_start(output, cursor); error != 0)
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
