// The dialogue's fast path: words whose first nine bytes are digits, which
// is what batch input is made of, found and converted where they stand in the
// input, whatever their length and whatever white space follows them.
#pragma once

#include "isbn10.hpp"
#include "long_shapes.hpp"
#include "marked_input.hpp"
#include "other_words.hpp"
#include "output_block.hpp"
#include "word_shape.hpp"

namespace folvane {

// Expected of the next word: the shape of the words before it, the one
// that they had before that, which mixed files come back to, and a third
// of lines of one number.  How a word changes them is the rule in
// shape_rule.hpp.
struct expected_shapes {
    word_shape shape;
    word_shape former;
    // Of a line of one number that fitted neither shape nor the former,
    // which files of three such shapes come back to.
    word_shape third;
    // The former shape's word and the shape's, by turns, where the last
    // file took turns between them.
    shape_pair pair;
    // The same two shapes in the other order, for a pass that starts at the
    // second word of a pair, as the one after a pass that ended between
    // them does.
    shape_pair turned_pair;
    // Whether the last words took turns between the two shapes, which sets
    // the pair.
    bool took_turns = false;
    // The length of the last digit word longer than a chunk, from its start
    // to its white space, tested first on the next such word; 0 for none.
    std::size_t long_word_length = 0;
    // The words of the former shape in the last call of the loop of digit
    // words, which set took_turns and may make the former the shape.
    std::size_t former_words = 0;
};

class digit_words {
  public:
    // Takes the words from p on whose first nine bytes are digits, each
    // converted where it stands in the input and the rest of it skipped,
    // with the white space behind it, as far as the output has room: the one
    // loop that batch input spends its time in.  It stops before any other
    // word, and before a word whose end has not been read yet, and returns
    // where it stopped; behind other text it hands the short words of other
    // kinds that it meets to others, and goes on.  p is no white space and
    // lies in the input's bytes.
    [[nodiscard]] const char *take(const char *p, marked_end input, output_block &output,
                                   other_words &others)
    {
        if (!shapes_.shape.fits(load_sixteen(p)) && !begins_with_nine_digits(p))
            return p; // before setting up the loop for nothing
        return take_words_from(p, input, output, others);
    }

    // Writes the result of a word that begins with nine digits but could
    // not be taken where it stands, such as one that ran across reads, as
    // the loop would have: false, writing nothing, for any other word.
    // There must be room for one word's output.
    [[nodiscard]] static bool put_if_digit_word(isbn10_body body, output_block &output)
    {
        // Most other words fail on their first byte.
        if (!is_digit(body[0]) || !begins_with_nine_digits(body.data()))
            return false;
        put_digit_result(body, output);
        return true;
    }

  private:
    const char *take_words_from(const char *p, marked_end input, output_block &output,
                                other_words &others);
    static void put_digit_result(isbn10_body body, output_block &output);

    expected_shapes shapes_;
};

} // namespace folvane
