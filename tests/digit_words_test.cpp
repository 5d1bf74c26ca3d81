// The digit words' loop among words of other kinds: every word comes out as
// the plain rule says, wherever it ends among the bytes that the loop tests.
#include "dialogue.hpp"
#include "isbn10.hpp"
#include "marked_input.hpp"
#include "support/memory_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// An input made word by word, each with the white space behind it, and the
// dialogue that it must give, held to the dialogue's output in reads of
// each size given.
struct dialogue_case {
    std::string input;
    std::string expected{title_and_prompt};

    void add(std::string_view word, std::string_view white)
    {
        input.append(word).append(white);
        expected.append(plain_result(word)).append("\n\n").append(title_and_prompt);
    }

    void expect_in_reads_of(std::initializer_list<std::size_t> read_sizes,
                            const std::string &what = "") const
    {
        for (std::size_t read_size : read_sizes) {
            const std::string output = converse(input, read_size);
            ASSERT_TRUE(output == expected)
                << what << "reads of " << read_size << ", first difference at byte "
                << std::ranges::mismatch(output, expected).in1 - output.begin();
        }
    }
};

// Words of as many digits as asked, drawn from one sequence, the same on
// every run.
class random_digits {
  public:
    std::string operator()(std::size_t count)
    {
        std::string word;
        for (std::size_t i = 0; i < count; ++i) {
            seed_ = seed_ * 1103515245 + 12345;
            word += static_cast<char>('0' + seed_ / 65536 % 10);
        }
        return word;
    }

  private:
    std::size_t seed_ = 1;
};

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
    dialogue_case c;
    c.add("x", "\n"); // other text first, so that the results behind it are chained
    for (std::string_view kind : kinds) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::string_view white : whites) {
                for (std::string_view word : {std::string_view("030640615"), kind.substr(0, length),
                                              std::string_view("080442957")})
                    c.add(word, white);
            }
        }
    }
    c.expect_in_reads_of({std::string::npos, 4093, 31});
}

// Digit words longer than a chunk, each length from 16 to 80 bytes a few
// times in a row, so that the loop tests each against the length of the
// last, between words one byte shorter or longer, with white space of one
// and of two bytes behind them, and a white byte or a letter just before
// the length learned: each is one word, whatever the length before it.
TEST(digit_words, tells_long_digit_words_by_the_length_of_the_last_only_where_it_holds)
{
    dialogue_case c;
    c.add("x", "\n");
    for (std::size_t length = 16; length <= 80; ++length) {
        std::string word;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char>('0' + (i * 7 + length) % 10);
        c.add(word, "\n");
        c.add(word, " ");
        c.add(word, "\n");
        c.add(word.substr(0, length - 1), "\n");
        c.add(word, "\n");
        c.add(word + "7", "\n");
        c.add(word, "\r\n");
        c.add(word, "\n");
        // White space where the word of the length learned would have none:
        // two words, the second of one byte.
        c.add(word.substr(0, length - 2), " ");
        c.add(word.substr(length - 1), "\n");
        c.add(word, "\n");
        std::string letter = word;
        letter[length - 2] = 'q';
        c.add(letter, "\n");
    }
    c.expect_in_reads_of({std::string::npos, 4093, 97});
}

// Nine-digit words whose white space goes on past their sixteen bytes,
// each run of white space from 7 to 40 bytes a few times in a row, made of
// line ends, of CR LF, or with a space or a vertical tab in it, between runs
// one byte shorter and longer, before digit words, a word of another kind
// and a word that begins with eight digits: each word's end and the next
// one's start, wherever they fall among the 32 bytes tested.
TEST(digit_words, tells_words_before_blank_lines_by_the_white_space_of_the_last)
{
    dialogue_case c;
    c.add("x", "\n");
    constexpr std::string_view white_kinds[] = {"\n", "\r\n", "\n\n \n", "\n\v\n\t"};
    for (std::string_view kind : white_kinds) {
        for (std::size_t run = 7; run <= 40; ++run) {
            std::string white;
            for (std::size_t i = 0; i < run; ++i)
                white += kind[i % kind.size()];
            c.add("030640615", white);
            c.add("080442957", white);
            c.add("030640615", white);
            c.add("123456789", white + "\n");
            c.add("030640615", white);
            c.add("080442957", white.substr(1));
            c.add("030640615", white);
            c.add("12345678", white);
            c.add("030640615", white);
            c.add("x0306406", white);
            c.add("030640615", white);
            c.add("0306406151", white);
        }
    }
    c.expect_in_reads_of({std::string::npos, 4093, 53});
}

// Lines that take turns between two shapes, long enough for the loop to take
// them two at a time, through many output blocks, so that a block ends
// between the two words of a pair and after them, and broken now and then
// by a line of a third shape, a line of either shape twice, or another
// word, after which the turns start again with either shape first.
TEST(digit_words, takes_lines_by_turns_two_at_a_time_wherever_the_turns_break)
{
    struct kinds {
        std::string_view first_end, second_end;
        std::size_t first_digits, second_digits;
    };
    constexpr kinds pairs[] = {{"\n", "\n", 9, 10}, {"\r\n", "\r\n", 13, 9}, {"\t", "\n", 10, 13}};
    for (const kinds &kind : pairs) {
        dialogue_case c;
        random_digits digits;
        for (std::size_t stretch = 0; c.input.size() < 6 * folvane::input_buffer_size; ++stretch) {
            const bool second_first = stretch % 2 == 1;
            for (std::size_t turn = 0; turn < 100 + stretch % 37; ++turn) {
                if ((turn % 2 == 0) != second_first)
                    c.add(digits(kind.first_digits), kind.first_end);
                else
                    c.add(digits(kind.second_digits), kind.second_end);
            }
            switch (stretch % 4) {
            case 0:
                c.add(digits(11), "\n");
                break;
            case 1:
                c.add(digits(kind.first_digits), kind.first_end);
                break;
            case 2:
                c.add("x", "\n");
                break;
            default:
                c.add(digits(kind.second_digits), " \n");
                break;
            }
        }
        c.expect_in_reads_of({std::string::npos, 4093},
                             std::to_string(kind.first_digits) + " and " +
                                 std::to_string(kind.second_digits) + " digits, ");
    }
}

// Lines of one number of three lengths at random, as bodies among ISBN-10s
// and ISBN-13s are, now and then a word of another kind, two numbers on a
// line or a line of a fourth length, and stretches of one length alone, so
// that each length is the shape, the former and the third in turn and
// comes back from each: every word is one word, whichever shape it fits.
TEST(digit_words, takes_lines_of_three_lengths_whichever_shape_each_fits)
{
    std::size_t seed = 7;
    const auto next = [&](std::size_t below) {
        seed = seed * 1103515245 + 12345;
        return seed / 65536 % below;
    };
    const auto digits = [&](std::size_t count) {
        std::string word;
        for (std::size_t i = 0; i < count; ++i)
            word += static_cast<char>('0' + next(10));
        return word;
    };
    constexpr std::size_t lengths[] = {9, 10, 13};
    constexpr std::string_view ends[] = {"\n", "\r\n"};
    for (std::string_view end : ends) {
        dialogue_case c;
        c.add("x", end);
        for (std::size_t stretch = 0; c.input.size() < 3 * folvane::input_buffer_size; ++stretch) {
            const bool alone = stretch % 5 == 4;
            const std::size_t length_alone = lengths[stretch % 3];
            for (std::size_t line = 0; line < 20 + next(60); ++line) {
                const std::size_t roll = next(40);
                if (alone || roll < 30)
                    c.add(digits(alone ? length_alone : lengths[roll % 3]), end);
                else if (roll < 33)
                    c.add("ISBN:", end);
                else if (roll < 36)
                    c.add(digits(9), roll % 2 == 0 ? " " : "  ");
                else
                    c.add(digits(11 + roll % 3), end);
            }
        }
        c.expect_in_reads_of({std::string::npos, 4093, 61},
                             "lines ended by " + std::to_string(end.size()) + " bytes, ");
    }
}

// Stretches of lines of one length, each longer than an output block, so
// that a pass ends where the former made most of it and becomes the shape,
// and stretches of two lengths at random, whose former makes a third of a
// pass; now and then a blank line, an indented line or two numbers on a
// line, each a word of neither shape, and one of them twice in a row: every
// word is one word, whichever shape the pass ended with.
TEST(digit_words, takes_lines_whose_length_changes_whatever_shape_a_pass_ends_with)
{
    std::size_t seed = 11;
    const auto next = [&](std::size_t below) {
        seed = seed * 1103515245 + 12345;
        return seed / 65536 % below;
    };
    random_digits digits;
    constexpr std::size_t lengths[] = {9, 10, 13, 10};
    constexpr std::string_view ends[] = {"\n", "\r\n"};
    for (std::string_view end : ends) {
        dialogue_case c;
        for (std::size_t stretch = 0; c.input.size() < 6 * folvane::input_buffer_size; ++stretch) {
            const std::size_t length = lengths[stretch % 4];
            const bool mixed = stretch % 3 == 2;
            for (std::size_t line = 0; line < 1500 + next(1500); ++line) {
                const std::size_t roll = next(100);
                if (roll < 2)
                    c.add(digits(9), std::string(end).append(end));
                else if (roll < 4)
                    c.add(digits(length), std::string(end).append(roll % 2 == 0 ? "  " : "\t"));
                else if (roll < 5)
                    c.add(digits(9), roll % 2 == 0 ? " " : "  ");
                else if (roll < 6)
                    c.add(digits(length), " \t");
                else
                    c.add(digits(mixed && roll % 2 == 0 ? 13 : length), end);
            }
        }
        c.expect_in_reads_of({std::string::npos, 4093},
                             "lines ended by " + std::to_string(end.size()) + " bytes, ");
    }
}

// Long digit words of one length, each read on its own and many to a
// read, among words of the same length with white space among their first
// sixteen bytes, among the rest, or a byte further on, with a byte below
// the space among them, or with a letter among their first nine: only a
// word of that length with one byte of white space behind it is one word,
// and only one that begins with nine digits is a digit word.
TEST(digit_words, takes_long_digit_words_of_one_length_only_where_they_are)
{
    std::vector<std::size_t> lengths;
    for (std::size_t length = 16; length <= 70; length += 3)
        lengths.push_back(length);
    lengths.insert(lengths.end(), {257, 1000, 3000});
    for (const std::size_t length : lengths) {
        std::string word;
        for (std::size_t i = 0; i < length; ++i)
            word += static_cast<char>('0' + (i * 3 + length) % 10);
        dialogue_case c;
        for (std::size_t round = 0; round < 40; ++round) {
            c.add(word, "\n");
            c.add(word, "\n");
            const std::size_t cut = 9 + round % (length - 10);
            c.add(word.substr(0, cut), " "); // one word of the length, in two
            c.add(word.substr(cut + 1), "\n");
            c.add(word, "\n");
            c.add(word, "\n\n");
            c.add(word, "\n");
            // A byte below the space, which is no white space, in a word
            // of the length.
            std::string low = word;
            low[cut + 1] = round % 2 == 0 ? '\x1f' : '\x01';
            c.add(low, "\n");
            c.add(word, "\n");
            // A word of the length that is no digit word.
            std::string letter = word;
            letter[round % 9] = 'x';
            c.add(letter, "\n");
            c.add(word, "\n");
        }
        c.expect_in_reads_of({length + 1, 4093, std::string::npos},
                             std::to_string(length) + " bytes, ");
    }
}

// Long digit words of one length, read ten or nine to a read, each read
// laid out as the one before, and last a read of fewer whose last word the
// input's end cuts more than the mark's length short of that length: behind
// the mark lies what the read before left there, the rest of a word of the
// length and the white space behind it.  Only the read tells where the
// input ends, both where the loop of long digit words takes the words from
// the read's start and where a nine-digit word first leaves them to the
// loop of digit words.
TEST(digit_words, take_no_long_digit_word_from_what_an_earlier_read_left_behind_the_mark)
{
    constexpr std::size_t length = 100;
    random_digits digits;
    for (const bool nine_digits_first : {false, true}) {
        dialogue_case c;
        const std::size_t long_words = nine_digits_first ? 9 : 10;
        const std::size_t read_size = (nine_digits_first ? 10 : 0) + long_words * (length + 1);
        for (std::size_t read = 0; read < 4; ++read) {
            if (nine_digits_first)
                c.add(digits(9), "\n");
            for (std::size_t word = 0; word < (read < 3 ? long_words : 4); ++word)
                c.add(digits(length), "\n");
        }
        c.add(digits(40), "");
        c.expect_in_reads_of({read_size}, nine_digits_first ? "nine digits first, " : "");
    }
}

} // namespace
