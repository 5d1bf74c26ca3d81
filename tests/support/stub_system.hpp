// The console's system calls stubbed, for the tests and the fuzzer: each
// call goes to the stub made last, which says what its reads, writes and
// waits do, and whether a descriptor is a terminal (none is, unless it says
// so).  The stub notes what the console must never do, for every user to
// check: a call after one that failed for good, and a call made again after
// EAGAIN with no wait between.
#pragma once

#include "console.hpp"

#include <cerrno>
#include <cstddef>
#include <map>
#include <vector>

namespace folvane::testing {

class system_stub {
  public:
    system_stub() { in_use() = this; }
    system_stub(const system_stub &) = delete;
    system_stub &operator=(const system_stub &) = delete;
    virtual ~system_stub()
    {
        if (in_use() == this)
            in_use() = nullptr;
    }

    // A count of bytes moved, or -1 with errno set.
    virtual io_count read(int fd, void *buffer, std::size_t size) = 0;
    virtual io_count write(int fd, const void *buffer, std::size_t size) = 0;
    // 0, or -1 with errno set.
    virtual int wait(int, bool) { return 0; }
    [[nodiscard]] virtual bool is_terminal(int) const { return false; }
    [[nodiscard]] virtual bool same_terminal(int, int) const { return false; }
    [[nodiscard]] virtual std::size_t bytes_waiting(int) const { return 0; }
    [[nodiscard]] virtual bool echoes(int) const { return false; }

    // After a call that failed for good, or on a descriptor that the stub
    // was not given.
    std::size_t stray_calls = 0;
    std::size_t retries_without_wait = 0;
    std::vector<int> set_to_binary; // the descriptors, in order

    // The calls, made on the stub made last.
    static const system_calls calls;

  protected:
    void note_stray_call() { ++stray_calls; }

  private:
    static system_stub *&in_use()
    {
        static system_stub *stub = nullptr;
        return stub;
    }

    // Before a read, a write or a wait on fd.
    void before_call(int fd, bool is_wait)
    {
        if (failed_)
            ++stray_calls;
        bool &waiting = waiting_[fd];
        if (waiting && !is_wait)
            ++retries_without_wait;
        waiting = false;
    }

    // After it: how it ended, for the calls that follow.  A write that takes
    // nothing fails for good too, since the console takes it for a full disk.
    io_count after_call(int fd, io_count result, bool is_write = false)
    {
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            waiting_[fd] = true;
        else if ((result < 0 && errno != EINTR) || (is_write && result == 0))
            failed_ = true;
        return result;
    }

    static io_count read_call(int fd, void *buffer, std::size_t size)
    {
        system_stub &stub = *in_use();
        stub.before_call(fd, false);
        return stub.after_call(fd, stub.read(fd, buffer, size));
    }

    static io_count write_call(int fd, const void *buffer, std::size_t size)
    {
        system_stub &stub = *in_use();
        stub.before_call(fd, false);
        return stub.after_call(fd, stub.write(fd, buffer, size), true);
    }

    static int wait_call(int fd, bool for_writing)
    {
        system_stub &stub = *in_use();
        stub.before_call(fd, true);
        const int result = stub.wait(fd, for_writing);
        if (result < 0 && errno != EINTR)
            stub.failed_ = true;
        return result;
    }

    static bool is_terminal_call(int fd) { return in_use()->is_terminal(fd); }
    static bool same_terminal_call(int fd, int other) { return in_use()->same_terminal(fd, other); }
    static std::size_t bytes_waiting_call(int fd) { return in_use()->bytes_waiting(fd); }
    static bool echoes_call(int fd) { return in_use()->echoes(fd); }
    static void set_binary_call(int fd) { in_use()->set_to_binary.push_back(fd); }

    bool failed_ = false;
    std::map<int, bool> waiting_; // told EAGAIN, and not waited on since
};

inline const system_calls system_stub::calls = {
    .read = read_call,
    .write = write_call,
    .wait = wait_call,
    .is_terminal = is_terminal_call,
    .same_terminal = same_terminal_call,
    .bytes_waiting = bytes_waiting_call,
    .echoes = echoes_call,
    .set_binary = set_binary_call,
};

} // namespace folvane::testing
