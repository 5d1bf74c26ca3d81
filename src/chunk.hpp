// Sixteen bytes at a time: the chunk, its loads and stores, its halves as
// numbers in the text's order, where its first set byte lies, and its flags
// as bits.  Each trick has a plain twin that swar_test.cpp holds it against.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folvane {

// Sixteen bytes that a loop keeps in one register where the machine has
// registers that wide, and copies in one load and one store.  The GNU vector
// extensions give SSE2 on x86-64, NEON on ARM and plain code elsewhere.
using chunk16 [[gnu::vector_size(16)]] = unsigned char;

// The same sixteen bytes anywhere in memory, and any other type's bytes.
using unaligned_chunk16 [[gnu::vector_size(16), gnu::aligned(1), gnu::may_alias]] = unsigned char;

// One load and one store, which a memcpy of a vector held in a register is
// not for clang: it copies the vector to the stack first.
inline chunk16 load_sixteen(const char *p)
{
    return *reinterpret_cast<const unaligned_chunk16 *>(p);
}

inline void store_sixteen(char *p, chunk16 bytes)
{
    *reinterpret_cast<unaligned_chunk16 *>(p) = bytes;
}

// Eight bytes as one number in the machine's order, where the first is the
// lowest byte only on a little-endian machine: for comparing bytes as they
// are, not for arithmetic on them in the text's order.
inline std::uint64_t load_eight_in_machine_order(const char *p)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// The chunk as two 64-bit numbers, in the machine's byte order.
using chunk16_halves [[gnu::vector_size(16)]] = std::uint64_t;

// One half of the chunk, the first eight bytes (0) or the last (1), as one
// number whose lowest byte is the half's first: one move out of a vector
// register, where a loop over the bytes costs clang a byte's extraction each.
inline std::uint64_t half_of(chunk16 bytes, std::size_t half)
{
    const std::uint64_t value = std::bit_cast<chunk16_halves>(bytes)[half];
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(value);
    return value;
}

inline std::uint64_t first_eight_in_text_order(chunk16 bytes)
{
    return half_of(bytes, 0);
}

inline std::uint64_t last_eight_in_text_order(chunk16 bytes)
{
    return half_of(bytes, 1);
}

// Whether any byte of the chunk is not zero, in either byte order.
inline bool any_byte_set(chunk16 bytes)
{
    const auto halves = std::bit_cast<chunk16_halves>(bytes);
    return (halves[0] | halves[1]) != 0;
}

// Which of eight bytes in the text's order, some not zero, is the first
// that is not: unsigned, so that it takes a shift and adds into an address
// as it is.  The builtin, which need not count the 64 zeros of none, takes
// clang one instruction, where std::countr_zero takes it four.
inline std::size_t first_set_byte_at(std::uint64_t bytes)
{
    return static_cast<std::size_t>(__builtin_ctzll(bytes)) / 8;
}

// Where the first byte of the chunk that is not zero lies, 16 if none is.
inline std::size_t first_set_byte_at(chunk16 bytes)
{
    if (const std::uint64_t first = first_eight_in_text_order(bytes); first != 0)
        return first_set_byte_at(first);
    if (const std::uint64_t last = last_eight_in_text_order(bytes); last != 0)
        return 8 + first_set_byte_at(last);
    return sizeof bytes;
}

// Of flags in the text's order, eight bytes each 0 or 0xFF, or bits: a
// number whose first set byte or bit is the first flag clear behind the
// first flag set, 0 if none is set or every flag behind the first set one
// is set too.  flags - 1 sets every bit below the lowest set one, so that
// with the flags' own bits the first clear bit is the first clear flag's,
// which the negation makes the lowest set: three instructions, where the
// lowest set bit kept alone and negated took seven.
template <std::unsigned_integral Flags>
constexpr Flags first_clear_behind_first_set(Flags flags)
{
    return static_cast<Flags>(~(flags | static_cast<Flags>(flags - 1)));
}

// Which bit of bits, some set, is the first set: the builtin, which need
// not count the 32 zeros of none, takes clang one instruction where
// std::countr_zero takes it four.
inline std::size_t first_set_bit_at(std::uint32_t bits)
{
#if defined(__x86_64__) && !defined(__clang__)
    // g++ widens the builtin's int with a sign after every count, and
    // clears the count's register before it; a count into 32 bits of a
    // register clears its upper half by itself.
    std::size_t at = 0;
    __asm__("bsfl %1, %k0" : "=r"(at) : "rm"(bits) : "cc");
    return at;
#else
    return static_cast<std::size_t>(__builtin_ctz(bits));
#endif
}

// Eight bytes of flags in the text's order, each 0 or 0xFF, as eight bits,
// the first byte's lowest.  Each byte keeps a bit of its own, and the
// multiplication adds a copy of each, shifted, into the top byte, where no
// two land on one bit, so nothing carries.
constexpr std::uint32_t bits_of_flags(std::uint64_t flags)
{
    return static_cast<std::uint32_t>((flags & 0x8040'2010'0804'0201) * 0x0101'0101'0101'0101 >>
                                      56);
}

// Sixteen bytes of flags, each 0 or 0xFF, as sixteen bits, the first byte's
// lowest: each half's by the multiplication above, or with SSE2 the mask of
// the bytes' top bits, one instruction where the halves take a dozen, and
// where a test of any flag or a find of the first takes two, against five
// and eight of the halves as numbers.  x86 keeps the text's order.
inline std::uint32_t bits_of_flags_portably(chunk16 flags)
{
    return bits_of_flags(first_eight_in_text_order(flags)) |
           bits_of_flags(last_eight_in_text_order(flags)) << 8;
}

inline std::uint32_t bits_of_flags(chunk16 flags)
{
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(flags)));
#else
    return bits_of_flags_portably(flags);
#endif
}

// Whether any of sixteen flags is set, and where the first set one lies, 16
// if none is.
inline bool any_flag_set(chunk16 flags)
{
    return bits_of_flags(flags) != 0;
}

inline std::size_t first_set_flag_at(chunk16 flags)
{
    return first_set_bit_at(bits_of_flags(flags) | 1U << sizeof flags);
}

} // namespace folvane
