// The console: the dialogue's source and sink over file descriptors.  This is
// the only code that makes system calls, and it makes them through
// system_calls so that tests can interrupt them or make them fail.  Each
// platform has its own form of the calls and of its text conventions
// (console_posix.cpp, console_windows.cpp); nothing above this layer knows
// which platform it runs on.
#pragma once

#include "byte_stream.hpp"

#include <cstddef>
#include <string_view>

namespace folvane {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// A count of bytes moved, or -1 with errno set.
using io_count = std::ptrdiff_t;

struct system_calls {
    io_count (*read)(int fd, void *buffer, std::size_t size);
    io_count (*write)(int fd, const void *buffer, std::size_t size);
    // Waits until fd can be read, or written, without blocking: 0, or -1
    // with errno set.
    int (*wait)(int fd, bool for_writing);
    bool (*is_terminal)(int fd);
    // Whether fd and other are one and the same terminal.
    bool (*same_terminal)(int fd, int other);
    // How many bytes can be read from fd without waiting, as far as the
    // system tells; 0 where it does not.
    std::size_t (*bytes_waiting)(int fd);
    // Whether the terminal fd shows the keys typed at it.
    bool (*echoes)(int fd);
    // Makes fd pass bytes as they are, with no conversion of line ends.
    void (*set_binary)(int fd);
};

// How the platform's text streams end their lines and their input.
struct text_conventions {
    std::string_view line_end;
    bool ctrl_z_ends_input; // byte 26 ends the input, as on DOS and Windows
};

extern const system_calls platform_calls;
extern const text_conventions platform_text;

// Whether fd and other are one and the same terminal.
[[nodiscard]] inline bool same_terminal(int fd, int other,
                                        const system_calls &calls = platform_calls)
{
    return calls.same_terminal(fd, other);
}

// Reads, retrying reads that a signal interrupted and waiting on a
// descriptor left non-blocking; a byte 26 ends the input where the platform
// says so.  At a terminal, it tells what the terminal says of the keys.
class fd_source final : public byte_source, public keyboard {
  public:
    explicit fd_source(int fd, const system_calls &calls = platform_calls,
                       const text_conventions &text = platform_text);
    [[nodiscard]] io_result read(std::span<char> buffer) override;
    [[nodiscard]] bool is_terminal() const { return calls_.is_terminal(fd_); }
    [[nodiscard]] std::size_t bytes_waiting() const override { return calls_.bytes_waiting(fd_); }
    [[nodiscard]] bool echoes() const override { return calls_.echoes(fd_); }
    [[nodiscard]] std::size_t bytes_last_read() const override { return last_read_; }

  private:
    int fd_ = -1;
    const system_calls &calls_;
    bool ctrl_z_ends_input_ = false;
    bool ended_by_ctrl_z_ = false;
    std::size_t last_read_ = 0; // a byte 26 and what followed it included
};

// Writes every byte, retrying interrupted and short writes and waiting on a
// descriptor left non-blocking; a write that takes no byte fails with ENOSPC.
class fd_sink final : public byte_sink {
  public:
    explicit fd_sink(int fd, const system_calls &calls = platform_calls,
                     const text_conventions &text = platform_text);
    [[nodiscard]] int write_all(std::span<const char> bytes) override;
    [[nodiscard]] std::string_view line_end() const override { return line_end_; }
    [[nodiscard]] bool is_terminal() const { return calls_.is_terminal(fd_); }

  private:
    int fd_ = -1;
    const system_calls &calls_;
    std::string_view line_end_ = "\n";
};

} // namespace folvane
