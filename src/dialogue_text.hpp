// The dialogue's own texts, and the layout of a digit word's result in the
// output's line ends.
#pragma once

#include "chunk.hpp"
#include "isbn10.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace folvane {

inline constexpr std::string_view title = "Folvane";
inline constexpr std::string_view prompt = "Enter Upper Range: 978";
inline constexpr std::string_view result_start = "ISBN=";
inline constexpr std::size_t longest_line_end = 2; // CR LF

// A result's trailer: the line end of its line, the empty line and the next
// title line and prompt.
inline constexpr std::size_t longest_result_trailer =
    3 * longest_line_end + title.size() + prompt.size();

// The longest decimal text of a byte's digit value, "-176".
inline constexpr std::size_t longest_value_text = 4;

// A result line of nine values and a check character, each as long as it
// can be, then the result's trailer: the most that one word's output takes.
inline constexpr std::size_t longest_word_output = result_start.size() +
                                                   isbn10_body_size * longest_value_text +
                                                   longest_check_character + longest_result_trailer;

// The most that one word's output stores: the output, then the next result's
// start behind it, which a chained slot writer keeps at the next slot and
// which the general path's results store behind themselves, in the copy of
// their trailer, whether a result follows or not.
inline constexpr std::size_t word_output_reach = longest_word_output + result_start.size();

// The output of a word that begins with nine digits: "ISBN=", the digits, a
// one-byte check character, then the result's trailer, laid out once in the
// output's line ends.  The title line and prompt and the result's trailer, which
// other results use, are read from the same text; the output block writes
// digit words' results from it (output_block.hpp).
class result_layout {
  public:
    // The layout padded with zeros: whole chunks of it are cheaper to copy
    // than its exact length, whatever the line end.
    static constexpr std::size_t padded_size = 64;
    // Where the digits and the check character stand in it.
    static constexpr std::size_t digits_at = result_start.size();
    static constexpr std::size_t check_at = digits_at + isbn10_body_size;

    // Stops the program when line_end is longer than longest_line_end, in
    // every build: the room kept for a word's output, and the padding,
    // hold no more, and a longer one would be written over.
    explicit result_layout(std::string_view line_end);

    // The length of one result, and of one slot that holds it.
    [[nodiscard]] std::size_t size() const { return size_; }

    // Writes the result's trailer at out and returns where it ends.  It copies
    // longest_result_trailer bytes, whatever the line end, since a copy of a
    // fixed length takes a few moves where one of a varying length takes a
    // call.
    char *put_result_trailer(char *out) const
    {
        std::memcpy(out, text_.data() + check_at + 1, longest_result_trailer);
        return out + (size_ - check_at - 1);
    }
    [[nodiscard]] std::string_view title_and_prompt() const
    {
        return {text_.data() + title_at_, size_ - title_at_};
    }

    // The sixteen bytes of the padded layout from at on.
    [[nodiscard]] chunk16 sixteen_at(std::size_t at) const
    {
        assert(at + sizeof(chunk16) <= padded_size);
        return load_sixteen(text_.data() + at);
    }

  private:
    static_assert(check_at + 1 + longest_result_trailer <= padded_size);

    std::array<char, padded_size> text_{};
    std::size_t size_ = 0;
    std::size_t title_at_ = 0;
};

inline result_layout::result_layout(std::string_view line_end)
{
    if (line_end.size() > longest_line_end)
        std::abort();
    char *out = text_.data();
    for (std::string_view part : {result_start, std::string_view("0123456789"), line_end, line_end,
                                  title, line_end, prompt}) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    size_ = static_cast<std::size_t>(out - text_.data());
    title_at_ = check_at + 1 + 2 * line_end.size();
}

} // namespace folvane
