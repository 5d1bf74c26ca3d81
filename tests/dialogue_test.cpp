// The whole dialogue over in-memory streams: transcripts at every read size
// and line end, words and runs of white space at every offset from a chunk
// and a read, exit words, long words, the output's room and its writes, and
// failed reads and writes.
#include "dialogue.hpp"
#include "isbn10.hpp"
#include "marked_input.hpp"
#include "output_block.hpp"
#include "support/memory_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using folvane::dialogue_end;
using folvane::testing::memory_sink;
using folvane::testing::memory_source;
using folvane::testing::shared_buffers;
using namespace std::string_literals;
using namespace std::string_view_literals;

constexpr std::string_view title_and_prompt = "Folvane\nEnter Upper Range: 978";

struct transcript {
    std::string output;
    dialogue_end end;
    int error;
};

transcript converse(std::string_view input, std::size_t read_size = std::string::npos,
                    std::string_view newline = "\n")
{
    memory_source source(input, read_size);
    memory_sink sink(newline);
    const auto outcome = folvane::run_dialogue(source, sink, shared_buffers());
    return {sink.text, outcome.end, outcome.error};
}

// The output of a dialogue that wrote these result lines: the title line and
// prompt, then each result line with its empty line and the next title line
// and prompt.
std::string dialogue_text(std::initializer_list<std::string_view> results)
{
    std::string text(title_and_prompt);
    for (std::string_view result : results)
        text.append(result).append("\n\n").append(title_and_prompt);
    return text;
}

struct dialogue_case {
    const char *name;
    std::string input;
    std::string output;
    dialogue_end end;
};

const dialogue_case dialogue_cases[] = {
    {"typed entries then exit", "030640615\n080442957\nexit\n",
     dialogue_text({"ISBN=0306406152", "ISBN=080442957X"}), dialogue_end::exit_word},
    {"exit after a word on its line", "030640615 exit\n080442957\n",
     dialogue_text({"ISBN=0306406152"}), dialogue_end::exit_word},
    {"several words on one line", "030640615 080442957\n",
     dialogue_text({"ISBN=0306406152", "ISBN=080442957X"}), dialogue_end::end_of_input},
    {"blank lines and every white space byte", "\n  \t\n\r\n\v\f 030640615\t\n\n",
     dialogue_text({"ISBN=0306406152"}), dialogue_end::end_of_input},
    {"carriage return ends a word", "030640615\r\nexit\r\n", dialogue_text({"ISBN=0306406152"}),
     dialogue_end::exit_word},
    {"last word without a line end", "030640615\nexit", dialogue_text({"ISBN=0306406152"}),
     dialogue_end::exit_word},
    {"last entry without a line end", "030640615", dialogue_text({"ISBN=0306406152"}),
     dialogue_end::end_of_input},
    {"empty input", "", dialogue_text({}), dialogue_end::end_of_input},
    {"white space only", " \n\t\n", dialogue_text({}), dialogue_end::end_of_input},
    {"words of ten and eleven bytes", "0306406157 03064061579\n",
     dialogue_text({"ISBN=0306406152", "ISBN=0306406152"}), dialogue_end::end_of_input},
    {"prefix typed again", "978030640\n", dialogue_text({"ISBN=9780306404"}),
     dialogue_end::end_of_input},
    {"digit words of any length behind any white space",
     "0306406157\t9780306406157\r\n030640615\f\v 080442957X\r\n\r\n03064061500000000000\n",
     dialogue_text({"ISBN=0306406152", "ISBN=9780306404", "ISBN=0306406152", "ISBN=080442957X",
                    "ISBN=0306406152"}),
     dialogue_end::end_of_input},
    {"digit words with other bytes behind the ninth", "030640615abc 030640615\x01\n030640615\0 "s,
     dialogue_text({"ISBN=0306406152", "ISBN=0306406152", "ISBN=0306406152"}),
     dialogue_end::end_of_input},
    {"digit words whose shape changes from word to word",
     "030640615\n030640615\n030640615\n\n030640615 030640615\t\t0306406157\r\n0306406157\r\n"
     "030640615\n1x 030640615\nexit",
     dialogue_text({"ISBN=0306406152", "ISBN=0306406152", "ISBN=0306406152", "ISBN=0306406152",
                    "ISBN=0306406152", "ISBN=0306406152", "ISBN=0306406152", "ISBN=0306406152",
                    "ISBN=172-48-48-48-48-48-48-4821", "ISBN=0306406152"}),
     dialogue_end::exit_word},
    // The first byte of each word of another kind at either end of what
    // shows that a digit word of the expected shape has ended before it.
    {"words of other kinds straight behind digit words of one shape",
     "030640615\n030640615\n---------\n030640615\n030640615\n\x01\n030640615\n030640615\n!\n"
     "030640615\n030640615\n\b\n030640615\n030640615\nexit\n030640615\n",
     dialogue_text({"ISBN=0306406152", "ISBN=0306406152", "ISBN=-3-3-3-3-3-3-3-3-319",
                    "ISBN=0306406152", "ISBN=0306406152", "ISBN=-47-48-48-48-48-48-48-48-4819",
                    "ISBN=0306406152", "ISBN=0306406152", "ISBN=-15-48-48-48-48-48-48-48-4818",
                    "ISBN=0306406152", "ISBN=0306406152", "ISBN=-40-48-48-48-48-48-48-48-4815",
                    "ISBN=0306406152", "ISBN=0306406152"}),
     dialogue_end::exit_word},
    // Ten digits twice set their shape, nine digits fit the former one and
    // twice bring it back, ten digits fit the former; then the same with
    // CR LF lines among them.
    {"digit words that come back to the shape before the last",
     "0306406157\n0804429571\n030640615\n080442957\n123456789\n1234567891\n000000000\r\n"
     "111111111\r\n0306406157\n080442957\r\n0804429577\n1234567899\n030640615\r\n123456789\n",
     dialogue_text({"ISBN=0306406152", "ISBN=080442957X", "ISBN=0306406152", "ISBN=080442957X",
                    "ISBN=123456789X", "ISBN=123456789X", "ISBN=0000000000", "ISBN=1111111111",
                    "ISBN=0306406152", "ISBN=080442957X", "ISBN=080442957X", "ISBN=123456789X",
                    "ISBN=0306406152", "ISBN=123456789X"}),
     dialogue_end::end_of_input},
    {"bytes other than digits", "12345678a --------- ::::::::: "s + std::string(9, '\xE9'),
     dialogue_text({"ISBN=12345678497", "ISBN=-3-3-3-3-3-3-3-3-319", "ISBN=101010101010101010X",
                    "ISBN=-71-71-71-71-71-71-71-71-7117"}),
     dialogue_end::end_of_input},
    {"near exit words", "Exit End Quit eXIT exits end1\n",
     dialogue_text({"ISBN=21725768-48-48-48-48-486", "ISBN=216252-48-48-48-48-48-4813",
                    "ISBN=33695768-48-48-48-48-481", "ISBN=53402536-48-48-48-48-483",
                    "ISBN=5372576867-48-48-48-488", "ISBN=5362521-48-48-48-48-48X"}),
     dialogue_end::end_of_input},
    {"short words count zero bytes behind them", "999999999 12345678 1\n",
     dialogue_text({"ISBN=9999999999", "ISBN=12345678-483", "ISBN=1-48-48-48-48-48-48-48-4812"}),
     dialogue_end::end_of_input},
    {"a long word that starts like an exit word", "exit12345678 exitexitexit\n",
     dialogue_text({"ISBN=53725768123457", "ISBN=5372576853725768537"}),
     dialogue_end::end_of_input},
    {"zero byte belongs to the word", "exit\0 \0\n"s,
     dialogue_text({"ISBN=53725768-48-48-48-48-485", "ISBN=-48-48-48-48-48-48-48-48-4818"}),
     dialogue_end::end_of_input},
    // Each behind a digit word, so that the fast path meets it as a word that
    // does not fit the shape.
    {"bytes next to white space and digits in words behind digit words of one shape",
     "030640615\n030640615\x0e"
     "030640615\n"
     "030640615\n030640615!030640615\n"
     "030640615\n03064061:\n"
     "030640615\n03064061/\n"
     "030640615\n:30640615\n"
     "030640615\n0:0640615\n"
     "030640615\n03:640615\n"
     "030640615\n030:40615\n"
     "030640615\n0306:0615\n"
     "030640615\n03064:615\n"
     "030640615\n030640:15\n"
     "030640615\n0306406:5\n",
     dialogue_text({"ISBN=0306406152", "ISBN=0306406152",  "ISBN=0306406152", "ISBN=0306406152",
                    "ISBN=0306406152", "ISBN=03064061103", "ISBN=0306406152", "ISBN=03064061-13",
                    "ISBN=0306406152", "ISBN=10306406151", "ISBN=0306406152", "ISBN=01006406155",
                    "ISBN=0306406152", "ISBN=0310640615X", "ISBN=0306406152", "ISBN=03010406157",
                    "ISBN=0306406152", "ISBN=0306100615X", "ISBN=0306406152", "ISBN=03064106157",
                    "ISBN=0306406152", "ISBN=03064010158", "ISBN=0306406152", "ISBN=03064061058"}),
     dialogue_end::end_of_input},
    {"byte 26 is an ordinary byte", "\x1a 030640615\n",
     dialogue_text({"ISBN=-22-48-48-48-48-48-48-48-480", "ISBN=0306406152"}),
     dialogue_end::end_of_input},
};

std::string with_line_ends(std::string_view text, std::string_view newline)
{
    std::string converted;
    for (char c : text)
        c == '\n' ? converted.append(newline) : converted.append(1, c);
    return converted;
}

// Every case is read whole and split into reads of a few bytes, so that words
// go on across reads at every position, and for output whose lines end in a
// line feed or, as on Windows, in CR LF.
TEST(dialogue, writes_the_transcript_whatever_the_read_sizes_and_line_ends)
{
    for (const dialogue_case &c : dialogue_cases) {
        for (std::string_view newline : {"\n", "\r\n"}) {
            for (std::size_t read_size : {std::string::npos, std::size_t{1}, std::size_t{2},
                                          std::size_t{5}, std::size_t{9}, std::size_t{10}}) {
                SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read_size) +
                             (newline.size() == 2 ? ", CR LF" : ""));
                const transcript t = converse(c.input, read_size, newline);
                EXPECT_EQ(t.output, with_line_ends(c.output, newline));
                EXPECT_EQ(t.end, c.end);
            }
        }
    }
}

// The result line of any word, from the check rule: its first nine bytes,
// zeros behind a shorter word.
std::string result_of(std::string_view word)
{
    std::array<char, folvane::isbn10_body_size> body{};
    std::copy_n(word.begin(), std::min(word.size(), body.size()), body.begin());
    std::string line = "ISBN=";
    for (char c : body)
        line += std::to_string(folvane::digit_value(c));
    return line.append(folvane::check_character(folvane::isbn10_check_value(body)));
}

// Words of every length from 1 to 70 bytes, each behind a run of white
// space (of every white byte, of line feeds, of CR LF), so that words and runs end at every offset
// from the sixteen bytes that a search loads first and from every later chunk, and cut by reads of
// several sizes at every offset: each word is one word, whatever follows it,
// and the exit word at the end is one too.
TEST(dialogue, ends_words_and_runs_of_white_space_at_every_offset_from_a_chunk_and_a_read)
{
    struct word_kind {
        const char *name;
        std::string_view first_bytes; // then the word's filler
        char filler;
    };
    constexpr word_kind kinds[] = {{"letters", "", 'q'},
                                   {"digits", "", '7'},
                                   {"nine digits, then letters", "030640615", 'q'},
                                   {"bytes above 127", "", '\xE9'}};
    constexpr std::size_t runs[] = {1, 2, 7, 15, 16, 17, 31, 32, 33, 48, 64, 65, 79, 80, 81};
    constexpr std::string_view run_bytes[] = {" \t\n\v\f\r\n", "\n", "\r\n"};
    for (const word_kind &kind : kinds) {
        for (std::size_t each = 0; each < std::size(runs) * std::size(run_bytes); ++each) {
            const std::size_t run = runs[each / std::size(run_bytes)];
            const std::string_view bytes = run_bytes[each % std::size(run_bytes)];
            std::string white;
            for (std::size_t i = 0; i < run; ++i)
                white += bytes[i % bytes.size()];
            std::string input;
            std::string expected(title_and_prompt);
            for (std::size_t length = 1; length <= 70; ++length) {
                std::string word(kind.first_bytes.substr(0, length));
                word.resize(length, kind.filler);
                input.append(word).append(white);
                expected.append(result_of(word)).append("\n\n").append(title_and_prompt);
            }
            input.append("exit").append(white).append("030640615\n");
            for (std::size_t read_size :
                 {std::string::npos, std::size_t{13}, std::size_t{16}, std::size_t{17}}) {
                const transcript t = converse(input, read_size);
                ASSERT_TRUE(t.output == expected && t.end == dialogue_end::exit_word)
                    << kind.name << ", runs of " << run << " made of " << bytes.size()
                    << " kinds of byte, reads of " << read_size << ", first difference at byte "
                    << std::ranges::mismatch(t.output, expected).in1 - t.output.begin();
            }
        }
    }
}

// A short word met among digit words, with nothing but white space behind
// it up to the end of the sixteen bytes from its start, and the next word in
// the sixteen after them, at their first byte or a little later: the word's
// chunk holds no start of the next one, which must be searched beyond it.
// Each short word of every length from 1 to 15, of digits and of other
// bytes, behind digit words, with a digit word and a short word after it.
TEST(dialogue, finds_the_word_after_a_short_one_whose_chunk_ends_in_white_space)
{
    constexpr std::string_view fillers[] = {"1234567890123456", "abcdefghijklmnop",
                                            "---------:::::::"};
    for (std::string_view filler : fillers) {
        for (std::size_t length = 1; length < 16; ++length) {
            for (const std::size_t next_at : {15U, 16U, 17U, 23U, 31U, 32U, 33U}) {
                if (next_at <= length)
                    continue;
                const std::string short_word(filler.substr(0, length));
                std::string gap;
                for (std::size_t i = length; i < next_at; ++i)
                    gap += " \t\n\v\f\r\n"[i % 7];
                std::string input = "030640615\n030640615\n";
                input.append(short_word).append(gap).append("080442957\n");
                input.append(short_word).append(gap).append("12\n030640615\n");
                const std::string expected = dialogue_text(
                    {"ISBN=0306406152", "ISBN=0306406152", result_of(short_word), "ISBN=080442957X",
                     result_of(short_word), result_of("12"), "ISBN=0306406152"});
                for (std::size_t read_size : {std::string::npos, std::size_t{20}}) {
                    EXPECT_EQ(converse(input, read_size).output, expected)
                        << "a word of " << length << " bytes of " << filler.substr(0, 1)
                        << ", the next at " << next_at << ", reads of " << read_size;
                }
            }
        }
    }
}

// The sums that nine digits' weights make from each position on: all from 0
// to 486 at the first, but 1 and 485.
using digit_sums = std::array<std::bitset<folvane::isbn10_largest_digit_sum + 1>, 10>;

digit_sums sums_made_from_each_position()
{
    digit_sums makes{};
    makes[9].set(0);
    for (std::size_t p = 9; p-- > 0;)
        for (std::size_t digit = 0; digit <= 9; ++digit)
            makes[p] |= makes[p + 1] << digit * (10 - p);
    return makes;
}

// Nine digits of the weighted sum given, which they can make: each digit the
// largest that leaves a sum which the digits behind it make.
std::string digits_of_sum(const digit_sums &makes, std::size_t sum)
{
    std::string body;
    for (std::size_t p = 0; p < 9; ++p) {
        std::size_t digit = 9;
        while (digit * (10 - p) > sum || !makes[p + 1][sum - digit * (10 - p)])
            --digit;
        body += static_cast<char>('0' + digit);
        sum -= digit * (10 - p);
    }
    return body;
}

// The check character of a digit word, which the fast path looks up by its
// weighted sum, on every sum that nine digits can have, in the loop of
// digit words and, in reads of a few bytes, for words that go on across
// reads.
TEST(dialogue, writes_the_check_character_of_digit_words_of_every_sum)
{
    const digit_sums makes = sums_made_from_each_position();
    ASSERT_EQ(makes[0].count(), makes[0].size() - 2);
    std::string input;
    std::string expected(title_and_prompt);
    for (std::size_t sum = 0; sum < makes[0].size(); ++sum) {
        if (!makes[0][sum])
            continue;
        const std::string body = digits_of_sum(makes, sum);
        std::size_t weighted = 0;
        for (std::size_t p = 0; p < 9; ++p)
            weighted += static_cast<std::size_t>(body[p] - '0') * (10 - p);
        ASSERT_EQ(weighted, sum) << body;
        input.append(body).append("\n");
        expected.append(result_of(body)).append("\n\n").append(title_and_prompt);
    }
    for (std::size_t read_size : {std::string::npos, std::size_t{7}}) {
        const transcript t = converse(input, read_size);
        ASSERT_TRUE(t.output == expected)
            << "reads of " << read_size << ", first difference at byte "
            << std::ranges::mismatch(t.output, expected).in1 - t.output.begin();
    }
}

// The kernel copies into a buffer fastest where it starts on a cache line,
// of 64 bytes: the input that the reads fill and the output that the writes
// take, wherever the buffers are kept.  The dialogue lays them out in the
// place it is given, so what it hands the reads and writes is what counts.
TEST(dialogue_buffers, start_each_buffer_on_a_cache_line)
{
    struct address_source final : folvane::byte_source {
        std::uintptr_t first = 0;
        folvane::io_result read(std::span<char> buffer) override
        {
            if (first == 0) {
                first = reinterpret_cast<std::uintptr_t>(buffer.data());
                constexpr std::string_view word = "030640615\n";
                std::ranges::copy(word, buffer.begin());
                return {word.size(), 0};
            }
            return {0, 0};
        }
    };
    struct address_sink final : folvane::byte_sink {
        std::uintptr_t first = 0;
        int write_all(std::span<const char> bytes) override
        {
            if (first == 0)
                first = reinterpret_cast<std::uintptr_t>(bytes.data());
            return 0;
        }
    };
    constexpr std::uintptr_t cache_line = 64;
    static folvane::dialogue_buffers kept_static;
    const auto on_the_heap = std::make_unique<folvane::dialogue_buffers>();
    for (folvane::dialogue_buffers *buffers :
         {&shared_buffers(), &kept_static, on_the_heap.get()}) {
        address_source source;
        address_sink sink;
        (void)folvane::run_dialogue(source, sink, *buffers);
        ASSERT_NE(source.first, 0u);
        ASSERT_NE(sink.first, 0u);
        EXPECT_EQ(source.first % cache_line, 0u);
        EXPECT_EQ(sink.first % cache_line, 0u);
    }
}

TEST(dialogue, every_exit_word_ends_it_before_any_result)
{
    for (const char *word : {"exit", "EXIT", "quit", "QUIT", "end", "END"}) {
        const transcript t = converse(std::string(word) + "\n030640615\n");
        EXPECT_EQ(t.output, title_and_prompt) << word;
        EXPECT_EQ(t.end, dialogue_end::exit_word) << word;
    }
}

TEST(dialogue, reads_a_long_word_whole_and_converts_its_start)
{
    const std::string input =
        "030640615" + std::string(3 << 20, '7') + " exit" + std::string(100, 'x') + "\n";
    for (std::size_t read_size : {std::string::npos, std::size_t{4093}}) {
        const transcript t = converse(input, read_size);
        EXPECT_EQ(t.output, dialogue_text({"ISBN=0306406152", "ISBN=5372576872727272723"}));
        EXPECT_EQ(t.end, dialogue_end::end_of_input);
    }
}

// A long dialogue, built word by word: its input, and its output with lines
// that end in a line feed.
struct long_dialogue {
    explicit long_dialogue(std::string what, std::string start = "")
        : name(std::move(what)), input(std::move(start))
    {
    }

    std::string name;
    std::string input;
    std::string output = std::string(title_and_prompt);

    void add(std::string_view word, std::string_view result)
    {
        input += word;
        output.append(result).append("\n\n").append(title_and_prompt);
    }
};

// Digit words behind blank lines, whose white space goes on past the
// sixteen bytes at the word's start, many output blocks' worth and now and
// then behind fewer of them.
std::vector<long_dialogue> digit_words_behind_blank_lines()
{
    long_dialogue d("digit words behind blank lines");
    for (std::size_t i = 0; i < 3 * folvane::output_buffer_size / 16; ++i)
        d.add((i % 3 == 0 ? "080442957"s : "030640615"s).append(i % 997 == 0 ? 2 : 11, '\n'),
              i % 3 == 0 ? "ISBN=080442957X" : "ISBN=0306406152");
    return {d};
}

// Words, more of them than the input buffer holds, shifted by up to nine bytes, so
// that some read ends inside a word at each of its positions: nine digits,
// thirteen with CR LF, and a short word.
std::vector<long_dialogue> words_across_the_input_buffer_end()
{
    struct kind {
        std::string_view input, result;
    };
    constexpr kind kinds[] = {{"030640615\n", "ISBN=0306406152"},
                              {"9780306406157\r\n", "ISBN=9780306404"},
                              {"08044295 \n", "ISBN=08044295-48X"}};
    std::vector<long_dialogue> dialogues;
    for (std::size_t shift = 0; shift < 10; ++shift) {
        long_dialogue d("words across the input buffer's end, shifted by " + std::to_string(shift),
                        std::string(shift, ' '));
        for (std::size_t i = 0; i < 3 * folvane::input_buffer_size / 10; ++i)
            d.add(kinds[i % 3].input, kinds[i % 3].result);
        dialogues.push_back(std::move(d));
    }
    return dialogues;
}

// Series of digit words, whose results fill the output buffer many times over,
// broken by words whose results are longer or shorter, at every distance
// from a buffer's start and end, and by digit words that go on across reads,
// whose results have the same length as the fast path's.
std::vector<long_dialogue> series_of_digit_words_among_other_words()
{
    struct kind {
        std::string_view input, result;
    };
    constexpr kind others[] = {{"12345678a ", "ISBN=12345678497"},
                               {"1\n", "ISBN=1-48-48-48-48-48-48-48-4812"},
                               {"080442957\n", "ISBN=080442957X"}};
    long_dialogue d("series of digit words among other words");
    std::size_t series = 1;
    for (std::size_t i = 0; d.input.size() < 8 * folvane::input_buffer_size; ++i) {
        for (std::size_t word = 0; word < series; ++word)
            d.add("030640615\n", "ISBN=0306406152");
        d.add(others[i % 3].input, others[i % 3].result);
        series = series * 7 % 4099;
    }
    return {d};
}

// The longest output of a word, CR LF line ends and nine values of four
// characters with a check value of two, at every distance from the output
// buffer's end: results of another length go before them, as many as it
// takes to shift them by each byte in turn.
std::vector<long_dialogue> longest_word_output_at_every_distance_from_the_buffer_end()
{
    const std::string longest_result = "ISBN=-176-176-176-176-176-176-176-176-17520";
    const std::size_t longest = longest_result.size() + 4 + title_and_prompt.size() + 1;
    std::vector<long_dialogue> dialogues;
    for (std::size_t shift = 0; shift < longest; ++shift) {
        long_dialogue d("the longest word output, shifted by " + std::to_string(shift));
        for (std::size_t i = 0; i < shift; ++i)
            d.add("1\n", "ISBN=1-48-48-48-48-48-48-48-4812");
        for (std::size_t i = 0; i < 2 * folvane::output_buffer_size / longest; ++i)
            d.add("\x80\x80\x80\x80\x80\x80\x80\x80\x81\r\n", longest_result);
        dialogues.push_back(std::move(d));
    }
    return dialogues;
}

struct long_dialogues {
    std::vector<long_dialogue> (*make)();
    std::vector<std::size_t> read_sizes;
    std::vector<std::string_view> line_ends;
};

const long_dialogues long_dialogue_cases[] = {
    {digit_words_behind_blank_lines, {std::string::npos, 4093}, {"\n"}},
    {words_across_the_input_buffer_end, {std::string::npos}, {"\n"}},
    {series_of_digit_words_among_other_words, {std::string::npos, 4093}, {"\n", "\r\n"}},
    {longest_word_output_at_every_distance_from_the_buffer_end, {std::string::npos}, {"\r\n"}},
};

// Dialogues that fill the input and the output buffer many times over, read
// whole and in reads that end anywhere, written byte for byte.
TEST(dialogue, writes_long_dialogues_through_many_buffers_exactly)
{
    for (const long_dialogues &c : long_dialogue_cases) {
        for (const long_dialogue &d : c.make()) {
            for (std::string_view newline : c.line_ends) {
                const std::string wanted = with_line_ends(d.output, newline);
                for (std::size_t read_size : c.read_sizes) {
                    const transcript t = converse(d.input, read_size, newline);
                    ASSERT_TRUE(t.output == wanted)
                        << d.name << ", reads of " << read_size << ", line end of "
                        << newline.size() << ", first difference at byte "
                        << std::ranges::mismatch(t.output, wanted).in1 - t.output.begin();
                }
            }
        }
    }
}

TEST(dialogue, writes_pending_output_before_every_read)
{
    memory_sink sink;
    memory_source source("030640615\n080442957\n", 10, &sink.text);
    (void)folvane::run_dialogue(source, sink, shared_buffers());
    const std::vector<std::string> expected = {
        std::string(title_and_prompt),
        dialogue_text({"ISBN=0306406152"}),
        dialogue_text({"ISBN=0306406152", "ISBN=080442957X"}),
    };
    EXPECT_EQ(source.watched_at_reads, expected);
}

// The output goes out in blocks as full as the room kept for a word's output
// leaves them, each more than output_buffer_size - longest_word_output bytes
// but the last before a read, which writes out what is pending: the title
// line and prompt before the first, and a block begun before every other.
// So the writes are no more than those blocks, one for each read that
// brings bytes: with the input in one read, one more.  The words' results
// fill many blocks: digit words, and words of the general path with short
// and with the longest results.
// The source and the sink of a dialogue in one: the size of each write, and
// whether a read came before the next one.
struct block_sink final : folvane::byte_source, folvane::byte_sink {
    struct write {
        std::size_t size = 0;
        bool before_a_read = false;
    };

    explicit block_sink(memory_source from) : source(std::move(from)) {}

    folvane::io_result read(std::span<char> buffer) override
    {
        if (!writes.empty())
            writes.back().before_a_read = true;
        return source.read(buffer);
    }

    int write_all(std::span<const char> bytes) override
    {
        writes.push_back({bytes.size()});
        text.append(bytes.data(), bytes.size());
        return 0;
    }

    [[nodiscard]] std::string_view line_end() const override { return "\n"; }

    memory_source source;
    std::string text;
    std::vector<write> writes;
};

TEST(dialogue, collects_the_output_of_many_words_into_full_blocks)
{
    constexpr std::size_t block = folvane::output_buffer_size - folvane::longest_word_output;
    for (const std::string_view word :
         {"030640615\n"sv, "1\n"sv, "12345678a\n"sv, "\x80\x80\x80\x80\x80\x80\x80\x80\x81\n"sv}) {
        for (const std::size_t reads : {1U, 16U}) {
            std::string input;
            while (input.size() + word.size() <= reads * folvane::input_buffer_size)
                input += word;
            block_sink sink{memory_source(input)};
            (void)folvane::run_dialogue(sink, sink, shared_buffers());
            const std::size_t result_size =
                result_of(word.substr(0, word.size() - 1)).size() + 2 + title_and_prompt.size();
            ASSERT_EQ(sink.text.size(),
                      title_and_prompt.size() + input.size() / word.size() * result_size);
            const std::size_t blocks = (sink.text.size() + block - 1) / block;
            EXPECT_LE(sink.writes.size(), blocks + reads)
                << word << ", reads of the whole input buffer: " << reads;
            for (std::size_t i = 0; i + 1 < sink.writes.size(); ++i) {
                if (!sink.writes[i].before_a_read) {
                    EXPECT_GT(sink.writes[i].size, block) << word << ", write " << i;
                }
            }
        }
    }
}

// A failed read is no end of input: the word that it may have stopped in
// the middle of gets no answer.
TEST(dialogue, reports_a_failed_read_after_writing_what_is_pending)
{
    memory_source source("030640615\n080442957");
    source.error_at_end = EISDIR;
    memory_sink sink;
    const auto outcome = folvane::run_dialogue(source, sink, shared_buffers());
    EXPECT_EQ(outcome.end, dialogue_end::read_failed);
    EXPECT_EQ(outcome.error, EISDIR);
    EXPECT_EQ(sink.text, dialogue_text({"ISBN=0306406152"}));
}

// Output fails at the first write, or at the first one after the prompt;
// either way nothing is written or read after it, whether the words are
// digit words or words that the general path takes, and an exit word
// behind them changes nothing.
TEST(dialogue, stops_at_the_first_failed_write)
{
    for (const char *word : {"030640615\n", "x\n", "Exit\n"}) {
        std::string input;
        for (int i = 0; i < 100000; ++i)
            input += word;
        input += "exit\n";
        for (std::size_t capacity : {std::size_t{0}, title_and_prompt.size()}) {
            memory_sink sink;
            memory_source source(input, std::string::npos, &sink.text);
            sink.capacity = capacity;
            const auto outcome = folvane::run_dialogue(source, sink, shared_buffers());
            EXPECT_EQ(outcome.end, dialogue_end::write_failed) << word << capacity;
            EXPECT_EQ(outcome.error, ENOSPC) << word << capacity;
            EXPECT_EQ(sink.writes, capacity == 0 ? 1u : 2u) << word << capacity;
            EXPECT_EQ(source.watched_at_reads.size(), capacity == 0 ? 0u : 1u) << word << capacity;
        }
    }
}

} // namespace
