// The digit words' loop among words of other kinds: every word comes out as
// the plain rule says, wherever it ends among the bytes that the loop tests.
#include "dialogue.hpp"
#include "isbn10.hpp"
#include "support/memory_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view title_and_prompt = "Folvane\nEnter Upper Range: 978";

// The result line of any word, by the rule written out byte by byte.
std::string plain_result(std::string_view word)
{
    std::string body(word.substr(0, folvane::isbn10_body_size));
    body.resize(folvane::isbn10_body_size, '\0');
    std::string line = "ISBN=";
    int sum = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const int value = static_cast<signed char>(body[i]) - '0';
        line += std::to_string(value);
        sum += value * static_cast<int>(10 - i);
    }
    const int check = 11 - sum % 11;
    return line + (check == 10 ? "X" : check == 11 ? "0" : std::to_string(check));
}

std::string converse(std::string_view input, std::size_t read_size)
{
    folvane::testing::memory_source source(input, read_size);
    folvane::testing::memory_sink sink;
    [[maybe_unused]] const auto outcome =
        folvane::run_dialogue(source, sink, folvane::testing::shared_buffers());
    return sink.text;
}

// Behind other text, where the loop hands the words of other kinds that it
// finds whole to the general path and goes on: words of every length up to
// 40 bytes, hyphenated ISBNs and others, each between nine-digit words and
// followed by one to three bytes of white space, so that the word's end and
// the next word's start fall at every offset of the sixteen and the 32
// bytes that the loop tests at the word's start, and beyond them.
TEST(digit_words, hands_words_of_other_kinds_over_wherever_they_end)
{
    constexpr std::string_view kinds[] = {"978-0-306-40615-7978-0-306-40615-7978-0-306-40615-7",
                                          "ISBN-13:9780306406157ISBN-13:9780306406157xxxx",
                                          "1234567-8901234567890123456789012345678901234"};
    constexpr std::string_view whites[] = {"\n", " \n", "\r\n\t"};
    std::string input = "x\n"; // other text first, so that the results behind it are chained
    std::string expected(title_and_prompt);
    expected.append(plain_result("x")).append("\n\n").append(title_and_prompt);
    for (std::string_view kind : kinds) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::string_view white : whites) {
                for (std::string_view word : {std::string_view("030640615"), kind.substr(0, length),
                                              std::string_view("080442957")}) {
                    input.append(word).append(white);
                    expected.append(plain_result(word)).append("\n\n").append(title_and_prompt);
                }
            }
        }
    }
    for (std::size_t read_size : {std::string::npos, std::size_t{4093}, std::size_t{31}}) {
        const std::string output = converse(input, read_size);
        ASSERT_TRUE(output == expected)
            << "reads of " << read_size << ", first difference at byte "
            << std::ranges::mismatch(output, expected).in1 - output.begin();
    }
}

// Digit words longer than a chunk, each length from 16 to 80 bytes a few
// times in a row, so that the loop tests each against the length of the
// last, between words one byte shorter or longer, with white space of one
// and of two bytes behind them, and a white byte or a letter just before
// the length learned: each is one word, whatever the length before it.
TEST(digit_words, tells_long_digit_words_by_the_length_of_the_last_only_where_it_holds)
{
    std::string input = "x\n";
    std::string expected(title_and_prompt);
    expected.append(plain_result("x")).append("\n\n").append(title_and_prompt);
    const auto add = [&](std::string_view word, std::string_view white) {
        input.append(word).append(white);
        expected.append(plain_result(word)).append("\n\n").append(title_and_prompt);
    };
    for (std::size_t length = 16; length <= 80; ++length) {
        std::string word;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char>('0' + (i * 7 + length) % 10);
        add(word, "\n");
        add(word, " ");
        add(word, "\n");
        add(word.substr(0, length - 1), "\n");
        add(word, "\n");
        add(word + "7", "\n");
        add(word, "\r\n");
        add(word, "\n");
        // White space where the word of the length learned would have none:
        // two words, the second of one byte.
        add(word.substr(0, length - 2), " ");
        add(word.substr(length - 1), "\n");
        add(word, "\n");
        std::string letter = word;
        letter[length - 2] = 'q';
        add(letter, "\n");
    }
    for (std::size_t read_size : {std::string::npos, std::size_t{4093}, std::size_t{97}}) {
        const std::string output = converse(input, read_size);
        ASSERT_TRUE(output == expected)
            << "reads of " << read_size << ", first difference at byte "
            << std::ranges::mismatch(output, expected).in1 - output.begin();
    }
}

// Nine-digit words whose white space goes on past their sixteen bytes,
// each run of white space from 7 to 40 bytes a few times in a row, made of
// line ends, of CR LF, or with a space or a vertical tab in it, between runs
// one byte shorter and longer, before digit words, a word of another kind
// and a word that begins with eight digits: each word's end and the next
// one's start, wherever they fall among the 32 bytes tested.
TEST(digit_words, tells_words_before_blank_lines_by_the_white_space_of_the_last)
{
    std::string input;
    std::string expected(title_and_prompt);
    const auto add = [&](std::string_view word, const std::string &white) {
        input.append(word).append(white);
        expected.append(plain_result(word)).append("\n\n").append(title_and_prompt);
    };
    add("x", "\n");
    constexpr std::string_view white_kinds[] = {"\n", "\r\n", "\n\n \n", "\n\v\n\t"};
    for (std::string_view kind : white_kinds) {
        for (std::size_t run = 7; run <= 40; ++run) {
            std::string white;
            for (std::size_t i = 0; i < run; ++i)
                white += kind[i % kind.size()];
            add("030640615", white);
            add("080442957", white);
            add("030640615", white);
            add("123456789", white + "\n");
            add("030640615", white);
            add("080442957", white.substr(1));
            add("030640615", white);
            add("12345678", white);
            add("030640615", white);
            add("x0306406", white);
            add("030640615", white);
            add("0306406151", white);
        }
    }
    for (std::size_t read_size : {std::string::npos, std::size_t{4093}, std::size_t{53}}) {
        const std::string output = converse(input, read_size);
        ASSERT_TRUE(output == expected)
            << "reads of " << read_size << ", first difference at byte "
            << std::ranges::mismatch(output, expected).in1 - output.begin();
    }
}

} // namespace
