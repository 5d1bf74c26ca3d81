// folvane: turns the nine digits that follow 978 in an ISBN-13 into the
// matching ISBN-10, one word of standard input at a time.

#include "console.hpp"
#include "dialogue.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// One line on standard error, the only text that ever goes there, put
// together first so that it goes out in one write.
void report(std::string_view failure, int error)
{
    std::array<char, 256> line{};
    std::size_t used = 0;
    for (std::string_view part : {std::string_view("folvane: "), failure, std::string_view(": "),
                                  std::string_view(std::strerror(error))}) {
        const std::size_t count = std::min(part.size(), line.size() - 1 - used);
        std::memcpy(line.data() + used, part.data(), count);
        used += count;
    }
    line[used++] = '\n';
    folvane::fd_sink(STDERR_FILENO).write_all({line.data(), used});
}

} // namespace

int main()
{
    folvane::fd_source input(STDIN_FILENO);
    folvane::fd_sink output(STDOUT_FILENO);
    const folvane::dialogue_outcome outcome = folvane::run_dialogue(input, output);
    switch (outcome.end) {
    case folvane::dialogue_end::read_failed:
        report("cannot read standard input", outcome.error);
        return 1;
    case folvane::dialogue_end::write_failed:
        report("cannot write standard output", outcome.error);
        return 1;
    case folvane::dialogue_end::exit_word:
    case folvane::dialogue_end::end_of_input:
        break;
    }
    return 0;
}
