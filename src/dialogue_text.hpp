// The dialogue's own texts, and the layout of a digit word's result in the
// output's line ends.
#pragma once

#include "isbn10.hpp"
#include "swar.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folvane {

inline constexpr std::string_view title = "Folvane";
inline constexpr std::string_view prompt = "Enter Upper Range: 978";
inline constexpr std::string_view result_start = "ISBN=";
inline constexpr std::size_t longest_line_end = 2; // CR LF

// The end of a result line, its empty line and the next title line and prompt.
inline constexpr std::size_t longest_cycle_end =
    3 * longest_line_end + title.size() + prompt.size();

// A result line of nine values of up to four characters ("-176") and a check
// character of up to two, then the cycle's end: the most that one cycle writes.
inline constexpr std::size_t longest_cycle_output =
    result_start.size() + isbn10_body_size * 4 + 2 + longest_cycle_end;

// The output of a word that begins with nine digits: "ISBN=", the digits, a
// one-byte check character, then the cycle's end, laid out once in the
// output's line ends.  The title line and prompt and the cycle's end, which
// other results use, are read from the same text.
class result_layout {
  public:
    // What writing a result may touch from where it starts, beyond the
    // result's own length: whole copies of the padded layout, whatever the
    // line end, are cheaper than copies of its exact length.
    static constexpr std::size_t padded_size = 64;

    explicit result_layout(std::string_view line_end);

    // The length of one result, and of one slot that holds it.
    [[nodiscard]] std::size_t size() const { return size_; }

    // Writes the cycle's end at out and returns where it ends.  It copies
    // longest_cycle_end bytes, whatever the line end, since a copy of a
    // fixed length takes a few moves where one of a varying length takes a
    // call.
    char *put_cycle_end(char *out) const
    {
        std::memcpy(out, text_.data() + check_at + 1, longest_cycle_end);
        return out + (size_ - check_at - 1);
    }
    [[nodiscard]] std::string_view title_and_prompt() const
    {
        return {text_.data() + title_at_, size_ - title_at_};
    }

    // Copies the layout to first, as many whole times as fit in bytes;
    // returns the end of the last copy.
    char *lay_out(char *first, std::size_t bytes) const;

    // Writes a result at out, where nothing is laid out: the padded layout,
    // then the nine digits among the word's first sixteen bytes, then the
    // check character.
    void write_whole(char *out, chunk16 word, char check) const;

    // Writes a result into a copy of the layout at out: the word's sixteen
    // bytes, then the layout behind the check character over the seven of
    // them that do not belong there, then the check character.  Fewer
    // instructions than the nine digits alone, which take two stores and a
    // merge.
    void write_into_copy(char *out, chunk16 word, char check) const
    {
        store_sixteen(out + digits_at, word);
        store_sixteen(out + check_at + 1, after_check_);
        out[check_at] = check;
    }

  private:
    static constexpr std::size_t digits_at = result_start.size();
    static constexpr std::size_t check_at = digits_at + isbn10_body_size;
    static_assert(digits_at + sizeof(chunk16) <= check_at + 1 + sizeof(chunk16));
    // The bytes behind the check character stay within the result, whatever
    // the line end, and so within its slot.
    static_assert(sizeof(chunk16) <= title.size() + prompt.size());
    static_assert(check_at + 1 + longest_cycle_end <= padded_size);

    std::array<char, padded_size> text_{};
    // The sixteen bytes behind the check character, kept apart from the text
    // so that a loop holds them in a vector register of their own, where
    // they leave the other registers to the loop.
    chunk16 after_check_{};
    std::size_t size_ = 0;
    std::size_t title_at_ = 0;
};

inline result_layout::result_layout(std::string_view line_end)
{
    char *out = text_.data();
    for (std::string_view part : {result_start, std::string_view("0123456789"), line_end, line_end,
                                  title, line_end, prompt}) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
    size_ = static_cast<std::size_t>(out - text_.data());
    title_at_ = check_at + 1 + 2 * line_end.size();
    after_check_ = load_sixteen(text_.data() + check_at + 1);
}

inline char *result_layout::lay_out(char *first, std::size_t bytes) const
{
    for (; bytes >= size_; bytes -= size_, first += size_)
        std::memcpy(first, text_.data(), size_);
    return first;
}

inline void result_layout::write_whole(char *out, chunk16 word, char check) const
{
    for (std::size_t at = 0; at < padded_size; at += sizeof(chunk16))
        store_sixteen(out + at, load_sixteen(text_.data() + at));
    write_into_copy(out, word, check);
}

} // namespace folvane
