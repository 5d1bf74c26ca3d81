// Runs the whole dialogue on arbitrary bytes and compares it, byte for byte
// and in how it ends, with the plainest reading of the rule: a byte-by-byte
// loop with no fast path and no buffers of its own.

#include "dialogue.hpp"
#include "support/memory_streams.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view prompt = "Folvane\nEnter Upper Range: 978";

struct reference_run {
    std::string output;
    folvane::dialogue_end end;
};

bool is_white_space(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool is_exit_word(const std::string &word)
{
    return word == "exit" || word == "EXIT" || word == "quit" || word == "QUIT" || word == "end" ||
           word == "END";
}

void append_result(std::string &output, std::string word)
{
    word.resize(std::max<std::size_t>(word.size(), 9), '\0');
    output += "ISBN=";
    int sum = 0;
    for (int p = 0; p < 9; ++p) {
        const int value = static_cast<signed char>(word[static_cast<std::size_t>(p)]) - 48;
        output += std::to_string(value);
        sum += value * (10 - p);
    }
    const int check = 11 - sum % 11;
    output += check == 10 ? "X" : check == 11 ? "0" : std::to_string(check);
    output += "\n\n";
    output += prompt;
}

reference_run reference(std::string_view input)
{
    reference_run run{std::string(prompt), folvane::dialogue_end::end_of_input};
    std::size_t i = 0;
    for (;;) {
        while (i < input.size() && is_white_space(input[i]))
            ++i;
        if (i == input.size())
            return run;
        std::string word;
        while (i < input.size() && !is_white_space(input[i]))
            word += input[i++];
        if (is_exit_word(word)) {
            run.end = folvane::dialogue_end::exit_word;
            return run;
        }
        append_result(run.output, word);
    }
}

void expect(bool holds)
{
    if (!holds)
        std::abort();
}

// Line ends as the output's own: the reference writes line feeds.
reference_run with_line_ends(reference_run run, std::string_view newline)
{
    std::string converted;
    for (char c : run.output)
        c == '\n' ? converted.append(newline) : converted.append(1, c);
    run.output = std::move(converted);
    return run;
}

} // namespace

// The first byte, part of the input like any other, also picks the size of
// the reads, where the output fails and whether its lines end in CR LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const unsigned choice = size == 0 ? 0u : data[0];
    const std::string_view newline = choice % 2 == 0 ? "\n" : "\r\n";
    const reference_run expected = with_line_ends(reference(input), newline);

    for (std::size_t chunk_size : {std::string::npos, std::size_t{1} + choice % 13}) {
        folvane::testing::memory_source source(input, chunk_size);
        folvane::testing::memory_sink sink(newline);
        const folvane::dialogue_outcome outcome =
            folvane::run_dialogue(source, sink, folvane::testing::shared_buffers());
        expect(outcome.end == expected.end && sink.text == expected.output);
    }

    folvane::testing::memory_source source(input, std::size_t{1} + choice % 7);
    folvane::testing::memory_sink sink(newline);
    sink.capacity = expected.output.size() * choice / 256;
    const folvane::dialogue_outcome outcome =
        folvane::run_dialogue(source, sink, folvane::testing::shared_buffers());
    expect(outcome.end == folvane::dialogue_end::write_failed && outcome.error == ENOSPC &&
           expected.output.starts_with(sink.text));
    return 0;
}
