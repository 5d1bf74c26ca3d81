// The dialogue in memory, without system calls, on each shape of input that
// real files come in: words and bytes per second.

#include "dialogue.hpp"
#include "support/memory_streams.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace {

class discarding_sink final : public folvane::byte_sink {
  public:
    int write_all(std::span<const char> bytes) override
    {
        benchmark::DoNotOptimize(bytes.data());
        return 0;
    }
};

constexpr std::size_t words = 1'000'000;

std::string digits(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<int> digit('0', '9');
    std::string text;
    for (int p = 0; p < count; ++p)
        text += static_cast<char>(digit(random));
    return text;
}

// The text of count words, a million unless told, the i-th of them as line
// makes it.
std::string input_of(const std::function<std::string(std::mt19937 &, std::size_t)> &line,
                     std::size_t count = words)
{
    std::mt19937 random(1);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += line(random, i);
    return text;
}

// 90% nine digits, 5% ten, 3% short or odd words, 2% blank lines.
std::string mixed_line(std::mt19937 &random, std::size_t)
{
    static const std::string odd[] = {"12345678a", "1",    "---------",
                                      "0306406",   "Exit", "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9",
                                      "03064061X", "::::"};
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    if (roll < 90)
        return digits(random, 9) + "\n";
    if (roll < 95)
        return digits(random, 10) + "\n";
    if (roll < 98)
        return odd[random() % std::size(odd)] + "\n";
    return "\n";
}

void run(benchmark::State &state, const std::string &input, std::size_t count = words)
{
    for (auto _ : state) {
        folvane::testing::memory_source source(input);
        discarding_sink sink;
        benchmark::DoNotOptimize(
            folvane::run_dialogue(source, sink, folvane::testing::shared_buffers()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void shape(benchmark::State &state, std::string (*line)(std::mt19937 &, std::size_t))
{
    const std::string input = input_of(line);
    run(state, input);
}

// Long words and runs of white space: about 10 MB of words of each, so that
// their bytes, not the words, make the time.
void sparse_shape(benchmark::State &state, std::string (*line)(std::mt19937 &, std::size_t),
                  std::size_t count)
{
    const std::string input = input_of(line, count);
    run(state, input, count);
}

// Every white byte, in an order that puts each at every offset of a chunk.
std::string white_run(std::size_t length)
{
    std::string run;
    for (std::size_t i = 0; i < length; ++i)
        run += " \t\n\v\f\r\n"[i % 7];
    return run;
}

std::string nine_ten_blank_lines(std::mt19937 &r, std::size_t)
{
    return digits(r, 9) + std::string(11, '\n');
}
std::string line_feeds(std::mt19937 &, std::size_t)
{
    std::string text(1000, '\n'); // braces would make it two bytes
    return text;
}
std::string nine_white_run(std::mt19937 &r, std::size_t i)
{
    return digits(r, 9) + white_run(1000 + i % 16);
}
std::string digits_100(std::mt19937 &r, std::size_t)
{
    return digits(r, 100) + "\n";
}
std::string digits_10000(std::mt19937 &r, std::size_t)
{
    return digits(r, 10'001) + "\n";
}
std::string letters_100(std::mt19937 &, std::size_t i)
{
    return std::string(100 + i % 16, 'x') + "\n";
}
std::string letters_10000(std::mt19937 &, std::size_t i)
{
    return std::string(10'000 + i % 16, 'x') + "\n";
}

std::string nine_lf(std::mt19937 &r, std::size_t)
{
    return digits(r, 9) + "\n";
}
std::string nine_crlf(std::mt19937 &r, std::size_t)
{
    return digits(r, 9) + "\r\n";
}
std::string nine_tabs(std::mt19937 &r, std::size_t i)
{
    return digits(r, 9) + (i % 8 == 7 ? "\n" : "\t");
}
std::string ten_lf(std::mt19937 &r, std::size_t)
{
    return digits(r, 10) + "\n";
}
std::string thirteen_lf(std::mt19937 &r, std::size_t)
{
    return "978" + digits(r, 10) + "\n";
}

// Each warmed up first, since the first timings of a run, whichever shape
// comes first, were up to half as fast again as the rest.
void warmed_up_in_milliseconds(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
}

BENCHMARK_CAPTURE(shape, nine_digits_lf, nine_lf)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, nine_digits_crlf, nine_crlf)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, nine_digits_tab_separated, nine_tabs)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, ten_digits_lf, ten_lf)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, thirteen_digits_lf, thirteen_lf)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, mix, mixed_line)->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(shape, nine_digits_ten_blank_lines, nine_ten_blank_lines)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, line_feeds_only, line_feeds, 10'000)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, digit_words_white_runs_of_1000, nine_white_run, 10'000)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, digit_words_of_100_bytes, digits_100, 100'000)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, digit_words_of_10000_bytes, digits_10000, 1'000)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, words_of_100_bytes, letters_100, 100'000)
    ->Apply(warmed_up_in_milliseconds);
BENCHMARK_CAPTURE(sparse_shape, words_of_10000_bytes, letters_10000, 1'000)
    ->Apply(warmed_up_in_milliseconds);

} // namespace

BENCHMARK_MAIN();
