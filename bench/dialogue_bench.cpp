// The dialogue in memory, without system calls, on each shape of input whose
// instructions scripts/count-instructions counts, under the same names and
// from the same recipes of lines: words and bytes per second.

#include "byte_classes.hpp"
#include "dialogue.hpp"
#include "support/memory_streams.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

namespace {

class discarding_sink final : public folvane::byte_sink {
  public:
    int write_all(std::span<const char> bytes) override
    {
        benchmark::DoNotOptimize(bytes.data());
        return 0;
    }
};

std::string digits(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<int> digit('0', '9');
    std::string text;
    for (int p = 0; p < count; ++p)
        text += static_cast<char>(digit(random));
    return text;
}

std::string one_of(std::mt19937 &random, std::initializer_list<std::string_view> texts)
{
    const auto pick = std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random);
    return std::string(texts.begin()[pick]);
}

// Every white byte, in an order that puts each at every offset of a chunk
// over the runs.
std::string white_run(std::size_t length)
{
    std::string run;
    for (std::size_t i = 0; i < length; ++i)
        run += " \t\n\v\f\r\n"[i % 7];
    return run;
}

// 90% nine digits, 5% ten, 3% short or odd words, 2% blank lines.
std::string mixed_line(std::mt19937 &random, std::size_t)
{
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    if (roll < 90)
        return digits(random, 9) + "\n";
    if (roll < 95)
        return digits(random, 10) + "\n";
    if (roll < 98)
        return one_of(random, {"12345678a", "1", "---------", "0306406", "Exit",
                               "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", "03064061X", "::::"}) +
               "\n";
    return "\n";
}

// Ten digits, hyphenated as catalogues print an ISBN-10: 0-306-40615-2.
std::string hyphenated_isbn10(std::mt19937 &random)
{
    return digits(random, 1) + "-" + digits(random, 3) + "-" + digits(random, 5) + "-" +
           digits(random, 1);
}

// Lines as users paste them from lists and catalogues: mostly bare bodies,
// but also whole ISBNs, with or without hyphens, notes, words that look like
// exit words but are none, two numbers on a line, indentation and blank
// lines.  Each kind of line comes with its weight, out of 100.
std::string pasted_line(std::mt19937 &random, std::size_t)
{
    using text_of = std::string (*)(std::mt19937 &);
    struct kind {
        int weight;
        text_of text;
    };
    static constexpr kind kinds[] = {
        {60, [](std::mt19937 &r) { return digits(r, 9); }},
        {8, [](std::mt19937 &r) { return digits(r, 10); }},
        {8, [](std::mt19937 &r) { return "978" + digits(r, 10); }},
        {5, [](std::mt19937 &r) { return "978-" + hyphenated_isbn10(r); }},
        {4, hyphenated_isbn10},
        {3,
         [](std::mt19937 &r) {
             return one_of(r, {"ISBN:", "n/a", "see", "0-306-40615-X", "ISBN-13:"});
         }},
        {3,
         [](std::mt19937 &r) {
             return one_of(r, {"1", "42", "x", "-", "12345"});
         }},
        {2,
         [](std::mt19937 &r) {
             return one_of(r, {"Exit", "exit.", "QUITE", "ends", "End"});
         }},
        {3,
         [](std::mt19937 &r) {
             return digits(r, 9) + one_of(r, {" ", "\t", "  "}) + digits(r, 9);
         }},
        {2,
         [](std::mt19937 &r) {
             return one_of(r, {"  ", "\t", "    "}) + digits(r, 9);
         }},
        {2, [](std::mt19937 &) { return std::string(); }},
    };
    int roll = std::uniform_int_distribution<int>(0, 99)(random);
    for (const kind &k : kinds) {
        if (roll < k.weight)
            return k.text(random) + "\n";
        roll -= k.weight;
    }
    return "\n"; // the weights add up to 100: never reached
}

using line_of = std::string (*)(std::mt19937 &, std::size_t);

// A shape of input: its name, as scripts/count-instructions prints it, how
// its i-th line reads, and how many lines it has.  The long words and runs
// of white space come in about 10 MB each, so that their bytes, not their
// words, make the time.
struct shape {
    const char *name;
    line_of line;
    std::size_t lines;
};

constexpr std::size_t million = 1'000'000;

constexpr shape shapes[] = {
    {"nine digits, LF", [](std::mt19937 &r, std::size_t) { return digits(r, 9) + "\n"; }, million},
    {"nine digits, CR LF", [](std::mt19937 &r, std::size_t) { return digits(r, 9) + "\r\n"; },
     million},
    {"nine digits, tab-separated",
     [](std::mt19937 &r, std::size_t i) { return digits(r, 9) + (i % 8 == 7 ? "\n" : "\t"); },
     million},
    {"ten digits, LF", [](std::mt19937 &r, std::size_t) { return digits(r, 10) + "\n"; }, million},
    {"thirteen digits, LF",
     [](std::mt19937 &r, std::size_t) { return "978" + digits(r, 10) + "\n"; }, million},
    {"mix", mixed_line, million},
    {"nine and ten digits by turns",
     [](std::mt19937 &r, std::size_t i) { return digits(r, 9 + static_cast<int>(i % 2)) + "\n"; },
     million},
    {"lines as users paste them", pasted_line, million},
    {"nine digits, ten blank lines",
     [](std::mt19937 &r, std::size_t) { return digits(r, 9) + std::string(11, '\n'); },
     million / 10},
    {"nine digits, a blank line in ten",
     [](std::mt19937 &r, std::size_t i) { return digits(r, 9) + (i % 10 == 9 ? "\n\n" : "\n"); },
     million / 10},
    {"line feeds only", [](std::mt19937 &, std::size_t) { return std::string(1000, '\n'); },
     10'000},
    {"digit words, white runs of 1,000",
     [](std::mt19937 &r, std::size_t i) { return digits(r, 9) + white_run(1000 + i % 16); },
     10'000},
    {"short words, white runs of 1,000",
     // A string first: a literal before the temporary, inlined, makes g++ 12
     // warn of an overlapping copy that cannot happen.
     [](std::mt19937 &, std::size_t i) { return std::string("x") + white_run(1000 + i % 16); },
     10'000},
    {"digit words of 100 bytes", [](std::mt19937 &r, std::size_t) { return digits(r, 100) + "\n"; },
     100'000},
    {"digit words of 10,000 bytes",
     [](std::mt19937 &r, std::size_t) { return digits(r, 10'001) + "\n"; }, 1'000},
    {"words of 100 bytes",
     [](std::mt19937 &, std::size_t i) { return std::string(100 + i % 16, 'x') + "\n"; }, 100'000},
    {"words of 10,000 bytes",
     [](std::mt19937 &, std::size_t i) { return std::string(10'000 + i % 16, 'x') + "\n"; }, 1'000},
};

std::string input_of(const shape &shape)
{
    std::mt19937 random(1);
    std::string text;
    for (std::size_t i = 0; i < shape.lines; ++i)
        text += shape.line(random, i);
    return text;
}

// The words are what the dialogue answers: the lines but the blank ones, and
// two on a line of two numbers.
std::int64_t words_in(std::string_view text)
{
    std::int64_t words = 0;
    bool in_word = false;
    for (const char c : text) {
        words += !in_word && !folvane::is_white_space(c);
        in_word = !folvane::is_white_space(c);
    }
    return words;
}

void run(benchmark::State &state, const shape &shape)
{
    const std::string input = input_of(shape);
    for (auto _ : state) {
        folvane::testing::memory_source source(input);
        discarding_sink sink;
        benchmark::DoNotOptimize(
            folvane::run_dialogue(source, sink, folvane::testing::shared_buffers()));
    }
    // Line feeds alone hold no word to count.
    if (const std::int64_t words = words_in(input); words > 0)
        state.SetItemsProcessed(state.iterations() * words);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

} // namespace

int main(int argc, char **argv)
{
    // Each warmed up first, since the first timings of a run, whichever shape
    // comes first, were up to half as fast again as the rest.
    for (const shape &shape : shapes)
        benchmark::RegisterBenchmark(shape.name, run, shape)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
