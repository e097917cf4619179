#pragma once

#include <QByteArray>

#include <cstdint>
#include <random>

// Damages a copy of a file the way a bad disk, a cut-off download or another
// program's bug would: bytes flipped, a run overwritten, a count or offset set
// to an extreme, or the end cut off. The same seed always gives the same
// damage (std::mt19937's sequence is fixed by the standard), so a seed that
// once broke a reader names a test case.
inline QByteArray mutateFile(QByteArray bytes, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto below = [&](qsizetype n) { return n > 0 ? qsizetype(rng() % std::uint32_t(n)) : 0; };
    if (bytes.isEmpty())
        return bytes;
    const int steps = 1 + int(rng() % 4);
    for (int step = 0; step < steps && !bytes.isEmpty(); ++step) {
        switch (rng() % 5) {
        case 0: // a few bits flipped
            for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i)
                bytes[below(bytes.size())] ^= char(1u << (rng() % 8));
            break;
        case 1: { // a run overwritten with random bytes
            const qsizetype at = below(bytes.size());
            const qsizetype n = std::min<qsizetype>(1 + below(64), bytes.size() - at);
            for (qsizetype i = 0; i < n; ++i)
                bytes[at + i] = char(rng());
            break;
        }
        case 2: { // a 16-bit count or offset set to an extreme
            static constexpr std::uint16_t extremes[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF};
            if (bytes.size() < 2)
                break;
            const qsizetype at = below(bytes.size() - 1);
            const std::uint16_t v = extremes[rng() % 5];
            bytes[at] = char(v & 0xFF);
            bytes[at + 1] = char(v >> 8);
            break;
        }
        case 3: { // a 32-bit count or offset set to an extreme
            static constexpr std::uint32_t extremes[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00010000};
            if (bytes.size() < 4)
                break;
            const qsizetype at = below(bytes.size() - 3);
            const std::uint32_t v = extremes[rng() % 5];
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((v >> (8 * i)) & 0xFF);
            break;
        }
        default: // the end cut off
            bytes.truncate(below(bytes.size()));
            break;
        }
    }
    return bytes;
}
