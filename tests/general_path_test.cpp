// The general path's tables against the rule's plain texts: every byte's
// value text, and the check character and trailer of every weighted sum that
// nine bytes can have, in either line end.
#include "dialogue_text.hpp"
#include "general_path.hpp"
#include "isbn10.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

TEST(value_texts, are_each_bytes_digit_value_in_decimal)
{
    for (int code = 0; code < 256; ++code) {
        const auto at = static_cast<std::size_t>(code);
        const std::string text(folvane::value_texts.texts[at].data(),
                               folvane::value_texts.sizes[at]);
        EXPECT_EQ(text, std::to_string(folvane::digit_value(static_cast<char>(code))))
            << "code " << code;
    }
}

TEST(checks_and_trailers, write_the_check_character_of_every_sum_and_the_trailer)
{
    for (std::string_view line_end : {"\n", "\r\n"}) {
        const folvane::result_layout layout(line_end);
        const folvane::checks_and_trailers checks(layout);
        const std::string trailer = std::string(line_end) + std::string(line_end) + "Folvane" +
                                    std::string(line_end) + "Enter Upper Range: 978";
        for (int sum = folvane::isbn10_least_sum; sum <= folvane::isbn10_largest_sum; ++sum) {
            std::array<char, folvane::longest_word_output> out{};
            out.fill('?');
            const char *const end = checks.put(out.data(), folvane::isbn10_check_class(sum));
            const std::string expected =
                std::string(folvane::check_character(folvane::isbn10_check_value_of_sum(sum))) +
                trailer;
            ASSERT_EQ(std::string_view(out.data(), static_cast<std::size_t>(end - out.data())),
                      expected)
                << "sum " << sum << ", line end of " << line_end.size();
        }
    }
}

} // namespace
