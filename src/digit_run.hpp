// The dialogue's fast path: words whose first nine bytes are digits, which
// is what batch input is made of, found and converted where they stand in the
// input, whatever their length and whatever white space follows them.
#pragma once

#include "isbn10.hpp"
#include "marked_input.hpp"
#include "output_block.hpp"
#include "swar.hpp"
#include "word_shape.hpp"

namespace folvane {

class digit_run {
  public:
    // Takes the words from p on whose first nine bytes are digits, each
    // converted where it stands in the input and the rest of it skipped,
    // with the white space behind it, as far as the output has room: the one
    // loop that batch input spends its time in.  It stops before any other
    // word, and before a word whose end has not been read yet, and returns
    // where it stopped.  p is no white space and lies in the input's bytes.
    [[nodiscard]] const char *take(const char *p, const marked_input &input, output_block &output)
    {
        if (!shape_.fits(p) && !begins_with_nine_digits(p))
            return p; // before setting up the loop for nothing
        return take_run(p, input, output);
    }

    // Writes the result of a word that begins with nine digits but could
    // not be taken where it stands, such as one that ran across reads, as
    // the run would have: false, writing nothing, for any other word.
    // There must be room for one cycle's output.
    [[nodiscard]] static bool put_result(isbn10_body body, output_block &output)
    {
        // Most other words fail on their first byte.
        if (!is_digit(body[0]) || !begins_with_nine_digits(body.data()))
            return false;
        put_digit_result(body, output);
        return true;
    }

  private:
    const char *take_run(const char *p, const marked_input &input, output_block &output);
    static void put_digit_result(isbn10_body body, output_block &output);

    // Expected of the next word: a word of another shape costs a search, and
    // the second such word in a row sets the shape to expect.
    word_shape shape_;
};

} // namespace folvane
