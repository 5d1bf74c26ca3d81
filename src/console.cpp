#include "console.hpp"

#include <cerrno>

namespace folvane {

io_result fd_source::read(std::span<char> buffer)
{
    for (;;) {
        const ssize_t got = calls_.read(fd_, buffer.data(), buffer.size());
        if (got >= 0)
            return {static_cast<std::size_t>(got), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

int fd_sink::write_all(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = calls_.write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return 0;
}

} // namespace folvane
