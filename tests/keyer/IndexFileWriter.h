/*
 * Builds the byte images of the two index files, so tests can feed them to the catalogue's readers
 * or place them on a simulated device. logosFile writes an 8-byte header holding a fixed tag and
 * the count, then one 76-byte record per Logo. movesFile writes a 12-byte header holding zero, the
 * count and the entry offset, then one number byte per Move, zero padding up to that offset, and
 * fixed-size entries whose 16-bit fields are stored high byte first. The count written is taken as
 * given, not from the vector size, so tests can state counts the file does not hold. moveHeader
 * gives only a header, for offset tests.
 */
#pragma once
// Device index files (logos.all, moves.all) written byte by byte as devices write them.

#include "ax/BinaryStream.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace keyertest {

struct Logo {
    std::int32_t slot;
    std::uint32_t flags;
    std::int32_t x, y;
    std::string base, name, description;
};

// Cuts s to size characters or pads it with pad, so every field has its exact width: text("Clock",
// 10, ' ') gives Clock and five spaces, and a 16-character base fills its field with no
// terminating zero.
inline std::string text(const std::string& s, size_t size, char pad)
{
    std::string out = s.substr(0, size);
    out.resize(size, pad);
    return out;
}

inline std::string logosFile(std::int32_t count, const std::vector<Logo>& logos)
{
    std::ostringstream out;
    ax::BinaryWriter w(out, true);
    w.writeU32(0x4c4f474fu).writeU32(static_cast<std::uint32_t>(count));
    for (const Logo& l : logos) {
        w.writeU32(static_cast<std::uint32_t>(l.slot)).writeU32(l.flags);
        w.writeU32(static_cast<std::uint32_t>(l.x)).writeU32(static_cast<std::uint32_t>(l.y));
        out << text(l.base, 16, '\0') << text(l.name, 10, ' ') << text(l.description, 32, ' ') << std::string(2, '\0');
    }
    return out.str();
}

struct Move {
    std::int8_t number;
    std::string name, description;
    std::int16_t startX, startY, startW, startH;
    std::int16_t input, duration, next, delay, background;
    std::uint8_t flags;
    std::int16_t fgInput, fgSource;
};

inline std::string movesFile(std::int32_t count, const std::vector<Move>& moves, bool ekn, std::int32_t offset = -1)
{
    // EKN entries are ten bytes longer; the foreground input and source are written at 112 and 114
    // only for them.
    const size_t entry = ekn ? 118 : 108;
    std::string numbers;
    for (const Move& m : moves)
        numbers += static_cast<char>(m.number);
    // With two moves the default offset is 12 + 2 + 4 = 18, leaving four zero bytes before the
    // first entry; the resize pads up to any larger offset and cuts the header or numbers at a
    // smaller one.
    if (offset < 0)
        offset = static_cast<std::int32_t>(12 + numbers.size() + 4); // a little gap, as devices leave
    std::ostringstream out;
    ax::BinaryWriter w(out, true);
    w.writeU32(0).writeU32(static_cast<std::uint32_t>(count)).writeU32(static_cast<std::uint32_t>(offset));
    out << numbers;
    std::string body = out.str();
    body.resize(static_cast<size_t>(offset), '\0');
    for (const Move& m : moves) {
        std::string e(entry, '\0');
        // Stores v high byte first: -64 becomes 0xFFC0, written as 0xFF then 0xC0.
        auto put16 = [&](size_t at, std::int16_t v) {
            e[at] = static_cast<char>((static_cast<std::uint16_t>(v) >> 8) & 0xff);
            e[at + 1] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
        };
        std::memcpy(&e[0], text(m.name, 10, ' ').data(), 10);
        std::memcpy(&e[10], text(m.description, 20, ' ').data(), 20);
        put16(30, m.startX);
        put16(32, m.startY);
        put16(34, m.startW);
        put16(36, m.startH);
        // The values at 38 to 44 are the same for every move, whatever its fields hold.
        put16(38, 16);
        put16(40, 8);
        put16(42, 32);
        put16(44, 160);
        put16(54, m.input);
        put16(58, m.duration);
        put16(74, m.next);
        put16(76, m.delay);
        put16(82, m.background);
        e[86] = static_cast<char>(m.flags);
        if (ekn) {
            put16(112, m.fgInput);
            put16(114, m.fgSource);
        }
        body += e;
    }
    return body;
}

// A moves.all header with one move number and the given entry offset.
inline std::string moveHeader(std::int32_t count, std::int32_t offset)
{
    std::ostringstream out;
    ax::BinaryWriter w(out, true);
    w.writeU32(0).writeU32(static_cast<std::uint32_t>(count)).writeU32(static_cast<std::uint32_t>(offset));
    out << '\0';
    return out.str();
}

} // namespace keyertest
