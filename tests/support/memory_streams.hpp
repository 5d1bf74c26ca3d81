// The dialogue's source and sink in memory, for tests, benchmarks and the
// fuzzer: reads of a chosen size, a failing end, a sink that fills up.
#pragma once

#include "byte_stream.hpp"
#include "dialogue.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::testing {

// Hands out its text at most read_size bytes a read, then ends the input or,
// with error_at_end set, fails.  Given a string to watch, it notes what that
// held at every read.
class memory_source final : public byte_source {
  public:
    explicit memory_source(std::string_view text, std::size_t read_size = std::string::npos,
                           const std::string *watched = nullptr)
        : rest_(text), read_size_(read_size), watched_(watched)
    {
    }

    io_result read(std::span<char> buffer) override
    {
        if (watched_ != nullptr)
            watched_at_reads.push_back(*watched_);
        if (rest_.empty())
            return {0, error_at_end};
        const std::size_t count = std::min({read_size_, buffer.size(), rest_.size()});
        std::memcpy(buffer.data(), rest_.data(), count);
        rest_.remove_prefix(count);
        return {count, 0};
    }

    int error_at_end = 0;
    std::vector<std::string> watched_at_reads;

  private:
    std::string_view rest_;
    std::size_t read_size_ = std::string::npos;
    const std::string *watched_ = nullptr;
};

// Keeps what it is given until it holds capacity bytes; a write beyond that
// fails with ENOSPC, as a full disk does, and keeps nothing of it.  Its lines
// end in newline.
class memory_sink final : public byte_sink {
  public:
    explicit memory_sink(std::string_view newline = "\n") : newline_(newline) {}

    int write_all(std::span<const char> bytes) override
    {
        ++writes;
        if (text.size() + bytes.size() > capacity)
            return ENOSPC;
        text.append(bytes.data(), bytes.size());
        return 0;
    }

    [[nodiscard]] std::string_view line_end() const override { return newline_; }

    std::string text;
    std::size_t capacity = std::string::npos;
    std::size_t writes = 0;

  private:
    std::string_view newline_ = "\n";
};

// The buffers of one dialogue at a time, off the stack as the program's are.
inline dialogue_buffers &shared_buffers()
{
    static dialogue_buffers buffers;
    return buffers;
}

} // namespace folvane::testing
