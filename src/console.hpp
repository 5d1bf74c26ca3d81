// The console: the dialogue's source and sink over file descriptors.  This is
// the only code that makes system calls, and it makes them through
// system_calls so that tests can interrupt them or make them fail.
#pragma once

#include "byte_stream.hpp"

#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

namespace folvane {

struct system_calls {
    ssize_t (*read)(int fd, void *buffer, std::size_t size);
    ssize_t (*write)(int fd, const void *buffer, std::size_t size);
};

inline constexpr system_calls posix_system_calls = {::read, ::write};

// Reads, retrying reads that a signal interrupted.
class fd_source final : public byte_source {
  public:
    explicit fd_source(int fd, const system_calls &calls = posix_system_calls)
        : fd_(fd), calls_(calls)
    {
    }
    io_result read(std::span<char> buffer) override;

  private:
    int fd_;
    const system_calls &calls_;
};

// Writes every byte, retrying interrupted and short writes.
class fd_sink final : public byte_sink {
  public:
    explicit fd_sink(int fd, const system_calls &calls = posix_system_calls)
        : fd_(fd), calls_(calls)
    {
    }
    int write_all(std::span<const char> bytes) override;

  private:
    int fd_;
    const system_calls &calls_;
};

} // namespace folvane
