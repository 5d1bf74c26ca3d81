// The dialogue in memory, without system calls: words and bytes per second.

#include "dialogue.hpp"
#include "support/memory_streams.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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

std::string nine_digit_words()
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> digit('0', '9');
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        for (int p = 0; p < 9; ++p)
            text += static_cast<char>(digit(random));
        text += '\n';
    }
    return text;
}

// Nine-digit words among non-digit, short, long and zero-byte words.
std::string mixed_words()
{
    const std::string kinds[] = {"030640615",
                                 "12345678a",
                                 "---------",
                                 "1",
                                 "0306406157" + std::string(40, '7'),
                                 std::string("exit\0", 5),
                                 "080442957\r",
                                 "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9"};
    std::string text;
    for (std::size_t i = 0; i < words; ++i)
        text.append(kinds[i % std::size(kinds)]).append(i % 3 == 0 ? " " : "\n");
    return text;
}

void run(benchmark::State &state, const std::string &input)
{
    for (auto _ : state) {
        folvane::testing::memory_source source(input);
        discarding_sink sink;
        benchmark::DoNotOptimize(
            folvane::run_dialogue(source, sink, folvane::testing::shared_buffers()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void nine_digits(benchmark::State &state)
{
    static const std::string input = nine_digit_words();
    run(state, input);
}

void mixed(benchmark::State &state)
{
    static const std::string input = mixed_words();
    run(state, input);
}

BENCHMARK(nine_digits)->Unit(benchmark::kMillisecond);
BENCHMARK(mixed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
