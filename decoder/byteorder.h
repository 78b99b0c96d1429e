#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The fields of icon and bitmap files are little-endian, PNG's big-endian; assembled byte by
// byte, they read the same on any machine. Callers check that the field lies within the data.
inline std::uint16_t u16(const unsigned char *at)
{
    return std::uint16_t(at[0] | at[1] << 8);
}

inline std::uint32_t u32(const unsigned char *at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

inline std::uint16_t u16(std::string_view data, std::size_t at)
{
    return u16(reinterpret_cast<const unsigned char *>(data.data()) + at);
}

inline std::uint32_t u32(std::string_view data, std::size_t at)
{
    return u32(reinterpret_cast<const unsigned char *>(data.data()) + at);
}

inline std::uint16_t bigEndian16(const unsigned char *at)
{
    return std::uint16_t(at[0] << 8 | at[1]);
}

inline std::uint32_t bigEndian32(const unsigned char *at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           std::uint32_t(at[3]);
}
