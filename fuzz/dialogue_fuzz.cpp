// Puts the whole dialogue through arbitrary bytes and compares it, byte for byte
// and in how it ends, with the plainest reading of the rule: a byte-by-byte
// loop with no fast path and no buffers of its own.  The dialogue goes through
// them once in memory, and three times over the console and scripted system calls
// (scripted_system.hpp): with interrupted, would-block and short calls, then
// with one read failing, then with the output failing part way.

#include "console.hpp"
#include "dialogue.hpp"
#include "scripted_system.hpp"
#include "support/memory_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using folvane::dialogue_end;

bool is_white_space(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool is_exit_word(std::string_view word)
{
    return word == "exit" || word == "EXIT" || word == "quit" || word == "QUIT" || word == "end" ||
           word == "END";
}

std::string title_and_prompt(std::string_view newline)
{
    return "Folvane" + std::string(newline) + "Enter Upper Range: 978";
}

void append_result(std::string &output, std::string word, std::string_view newline)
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
    output.append(newline).append(newline);
    output += title_and_prompt(newline);
}

void expect(bool holds)
{
    if (!holds)
        std::abort();
}

// A word that white space has ended: where that white space is in the input,
// and the output's size once the word's result is in it.
struct ended_word {
    std::size_t white_space_at = 0;
    std::size_t output_size = 0;
    bool exit_word = false;
};

struct reference_transcript {
    std::string output;
    dialogue_end end = dialogue_end::end_of_input;
    std::size_t title_and_prompt_size = 0;
    std::vector<ended_word> ended; // in order; an exit word is the last
};

reference_transcript reference(std::string_view input, std::string_view newline)
{
    reference_transcript transcript{title_and_prompt(newline),
                                    dialogue_end::end_of_input,
                                    title_and_prompt(newline).size(),
                                    {}};
    std::size_t i = 0;
    for (;;) {
        while (i < input.size() && is_white_space(input[i]))
            ++i;
        if (i == input.size())
            return transcript;
        std::string word;
        while (i < input.size() && !is_white_space(input[i]))
            word += input[i++];
        const bool exit_word = is_exit_word(word);
        if (!exit_word)
            append_result(transcript.output, word, newline);
        if (i < input.size())
            transcript.ended.push_back({i, transcript.output.size(), exit_word});
        if (exit_word) {
            transcript.end = dialogue_end::exit_word;
            return transcript;
        }
    }
}

// What must have been written when a read begins after the first delivered
// bytes of the input: the results of every word that white space has ended
// among them, and no more.  A word still open is not written, nor is it when
// that read fails.  No read comes after an exit word.
std::string_view written_before_read(const reference_transcript &transcript, std::size_t delivered)
{
    const auto ended = std::ranges::partition_point(
        transcript.ended, [&](const ended_word &word) { return word.white_space_at < delivered; });
    if (ended == transcript.ended.begin())
        return std::string_view(transcript.output).substr(0, transcript.title_and_prompt_size);
    expect(!std::prev(ended)->exit_word);
    return std::string_view(transcript.output).substr(0, std::prev(ended)->output_size);
}

// The ways the input can be given: its first byte picks the line ends, CR LF
// or not, whether byte 26 ends the input, and which read fails; the next
// eight are the schedule of the system calls; the last says where the output
// fails.  All of them are read by the dialogue like any other byte.
struct fuzz_plan {
    std::string_view input;
    std::string_view newline;
    bool ctrl_z_ends_input = false;
    unsigned read_failure = 0;
    unsigned write_failure = 0;
    std::string_view schedule;
};

fuzz_plan plan_of(std::string_view input)
{
    const unsigned first = input.empty() ? 0u : static_cast<unsigned char>(input.front());
    const unsigned last = input.empty() ? 0u : static_cast<unsigned char>(input.back());
    return {input,
            first % 2 == 0 ? "\n" : "\r\n",
            first / 2 % 2 == 1,
            first / 4,
            last,
            input.substr(std::min<std::size_t>(1, input.size()), 8)};
}

// One of count things, by a choice from 0 to 63: one of the first 32, or
// one spread over all of them up to the last.
std::size_t pick(std::size_t count, unsigned choice)
{
    const std::size_t picked = choice < 32 ? choice : count * (choice - 32) / 31;
    return std::min(picked, count - 1);
}

// The dialogue over fd_source and fd_sink and the scripted calls.
folvane::dialogue_outcome dialogue_on_console(const fuzz_plan &plan,
                                              const folvane::fuzzing::system_script &script)
{
    const folvane::text_conventions text{plan.newline, plan.ctrl_z_ends_input};
    folvane::fuzzing::start_script(script);
    folvane::fd_source source(folvane::standard_input, folvane::testing::system_stub::calls, text);
    folvane::fd_sink sink(folvane::standard_output, folvane::testing::system_stub::calls, text);
    return folvane::run_dialogue(source, sink, folvane::testing::shared_buffers());
}

// What every dialogue over the console must show, however it ends: the output due before
// each read written, no call after a failure, and a wait after each EAGAIN.
// Only the sizes are compared at the reads: the output only grows, and the
// caller compares what it ends as.
void expect_calls_right(const reference_transcript &expected)
{
    const folvane::fuzzing::system_record &record = folvane::fuzzing::record();
    for (const auto &[delivered, written] : record.delivered_and_written_at_reads)
        expect(written == written_before_read(expected, delivered).size());
    expect(record.stray_calls == 0 && record.retries_without_wait == 0);
}

// Interrupted, would-block and short calls change nothing; returns the
// reads made, the end of input's included.
std::size_t expect_faults_passed(const fuzz_plan &plan, const reference_transcript &expected)
{
    const folvane::dialogue_outcome outcome =
        dialogue_on_console(plan, {plan.input, plan.schedule});
    expect_calls_right(expected);
    expect(outcome.end == expected.end && folvane::fuzzing::record().written == expected.output);
    return folvane::fuzzing::record().reads;
}

// A read fails, the one that would find the end of input maybe: what was due
// before it has been written, and no more.
void expect_read_failure(const fuzz_plan &plan, const reference_transcript &expected,
                         std::size_t reads)
{
    folvane::fuzzing::system_script script{plan.input, plan.schedule};
    script.failing_read = pick(reads, plan.read_failure);
    const folvane::dialogue_outcome outcome = dialogue_on_console(plan, script);
    const folvane::fuzzing::system_record &record = folvane::fuzzing::record();
    expect_calls_right(expected);
    expect(record.read_failed && outcome.end == dialogue_end::read_failed && outcome.error == EIO &&
           record.written == written_before_read(expected, record.delivered));
}

// The output fails anywhere, or just fits: all of it that fits is written.
void expect_write_failure(const fuzz_plan &plan, const reference_transcript &expected)
{
    folvane::fuzzing::system_script script{plan.input, plan.schedule};
    script.capacity = expected.output.size() * plan.write_failure / 255;
    script.full_device = plan.write_failure % 2 == 0;
    const folvane::dialogue_outcome outcome = dialogue_on_console(plan, script);
    const folvane::fuzzing::system_record &record = folvane::fuzzing::record();
    expect_calls_right(expected);
    if (script.capacity == expected.output.size())
        expect(!record.write_failed && outcome.end == expected.end);
    else
        expect(record.write_failed && outcome.end == dialogue_end::write_failed &&
               outcome.error == (script.full_device ? ENOSPC : EPIPE));
    expect(record.written == std::string_view(expected.output).substr(0, script.capacity));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz_plan plan = plan_of({reinterpret_cast<const char *>(data), size});
    const std::string_view text =
        plan.ctrl_z_ends_input ? plan.input.substr(0, plan.input.find('\x1a')) : plan.input;
    const reference_transcript expected = reference(text, plan.newline);

    // In memory, in reads as long as the input buffer: inputs longer than it fill it.
    folvane::testing::memory_source source(text);
    folvane::testing::memory_sink sink(plan.newline);
    const folvane::dialogue_outcome in_memory =
        folvane::run_dialogue(source, sink, folvane::testing::shared_buffers());
    expect(in_memory.end == expected.end && sink.text == expected.output);

    const std::size_t reads = expect_faults_passed(plan, expected);
    expect_read_failure(plan, expected, reads);
    expect_write_failure(plan, expected);
    return 0;
}
