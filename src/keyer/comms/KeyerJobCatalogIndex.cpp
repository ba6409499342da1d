// The device index files: logos.all (logo slots) and moves.all (DVE moves), big-endian.

#include "keyer/comms/KeyerJobCatalog.h"

#include "ax/BinaryStream.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cstring>

namespace ax {

namespace {

rlog::RLogChannel* catalogChannel = RLOG_CHANNEL("debug/catalog");

// logos.all begins with two 32-bit words: an ignored one and the entry count. moves.all begins
// with three: ignored, count, and the offset of the first entry.
const std::streamoff logoHeaderSize = 8;
const std::streamoff moveHeaderSize = 12;

// The stream's length, leaving it at its start; -1 when it cannot seek.
std::streamoff streamLength(std::istream& in)
{
    // The error state is cleared so a stream that already failed can still be measured. If a seek
    // or tell fails, -1 results, which callers refuse as shorter than the header.
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    return in ? size : -1;
}

// 8-bit text up to its first NUL, at most max bytes.
String fixedText(const char* bytes, size_t max)
{
    // A field filled to its full width without a NUL is still read only within max bytes.
    size_t n = 0;
    while (n < max && bytes[n] != 0)
        ++n;
    String text;
    text.fromString(std::string(bytes, n));
    return text;
}

// Blank-padded text of at most max characters, trailing blanks removed.
String paddedText(const char* bytes, size_t max)
{
    String text = fixedText(bytes, max);
    size_t end = text.size();
    while (end > 0 && text[end - 1] == L' ')
        --end;
    return text.substr(0, end);
}

// Big-endian and signed: bytes 0x01 0x40 give 320, and 0xff 0xf0 give -16.
std::int16_t be16(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

std::uint32_t be32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool safeMediaName(const String& name)
{
    // The name becomes a file name on both sides: no separators, no way up, no control bytes.
    if (name.find(L'/') != String::npos || name.find(L'\\') != String::npos || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

// Reads one 76-byte entry: slot and flags words, x and y from the low 16 bits of the next two
// words, a 16-byte base name, then a 10-byte name and a 32-byte description. On a short read it
// returns an empty string and leaves info untouched.
String KeyerJobCatalog::readLogoEntry(std::istream& in, KeyerLogoInfo& info)
{
    unsigned char e[LogoEntrySize];
    if (!in.read(reinterpret_cast<char*>(e), LogoEntrySize))
        return String();
    const char* text = reinterpret_cast<const char*>(e);
    info.slot = static_cast<std::int32_t>(be32(e));
    info.flags = be32(e + 4);
    info.x = static_cast<std::int16_t>(be32(e + 8) & 0xffff);
    info.y = static_cast<std::int16_t>(be32(e + 12) & 0xffff);
    String base = fixedText(text + 16, 16);
    info.name = paddedText(text + 32, 10);
    info.description = paddedText(text + 42, 32);
    info.valid = true;
    info.present = true;
    // Slots count from one in the name: slot 0 gives "logo1.zlf".
    if (base.empty())
        return String::format(L"logo%d.zlf", info.slot + 1);
    return base + L".zlf";
}

// The "logos" record and its emptied map exist before any check, so a damaged or empty file leaves
// the folder without records. Entries are gathered in a separate map and swapped in only at the
// end.
bool KeyerJobCatalog::readLogoIndex(std::istream& in)
{
    m_folders[L"logos"] = KeyerFolderInfo(L"logos", 0);
    MediaMap& media = m_contents[L"logos"];
    media.clear();
    auto damaged = [this](const wchar_t* why) {
        rLog(catalogChannel, "logos.all: %s", toUtf8(why).c_str());
        setResult(UnexpectedReply, false);
        m_status.setStatusText(String(L"logos.all is damaged: ") + why);
        return false;
    };

    std::streamoff size = streamLength(in);
    if (size < logoHeaderSize)
        return damaged(L"shorter than its header");
    BinaryReader reader(in, true);
    std::uint32_t unused = 0;
    std::int32_t count = 0;
    reader.readU32(unused).readU32(count);
    if (!in)
        return damaged(L"header unreadable");
    if (count <= 0)
        return true;
    // A count beyond the file is clamped only when the file ends on an entry boundary. With size 8
    // + 3*76 = 236 and count 5, whole is 3 and rest 0, so 3 entries are read; with size 246, rest
    // is 10 and the file is refused.
    const std::streamoff whole = (size - logoHeaderSize) / LogoEntrySize;
    const std::streamoff rest = (size - logoHeaderSize) % LogoEntrySize;
    if (count > whole) {
        if (rest != 0)
            return damaged(L"cut off inside an entry");
        rLog(catalogChannel, "logos.all counts %d entries but holds %lld", count, static_cast<long long>(whole));
        count = static_cast<std::int32_t>(whole);
    }
    MediaMap read;
    for (std::int32_t i = 0; i < count; ++i) {
        KeyerMediaInfo info;
        String name = readLogoEntry(in, info.getLogoInfo());
        if (!in)
            return damaged(L"cut off inside an entry");
        // The first slot above MaxLogoSlot ends the list, and the entries before it are kept.
        if (info.getLogoInfo().slot > MaxLogoSlot)
            break;
        if (!safeMediaName(name))
            return damaged(L"an entry's file name holds control characters or separators");
        info.setName(name);
        // A repeated file name keeps the entry read first.
        read.emplace(name, info);
    }
    media.swap(read);
    return true;
}

// The buffer is sized and zeroed for the longer type-11 entry. For a short read it returns early
// without setting valid.
void KeyerJobCatalog::readMoveEntry(std::istream& in, KeyerMoveInfo& info, bool interlaced, int deviceType)
{
    unsigned char e[EknMoveEntrySize];
    std::memset(e, 0, sizeof e);
    const std::streamsize size = deviceType == 11 ? EknMoveEntrySize : MoveEntrySize;
    if (!in.read(reinterpret_cast<char*>(e), size))
        return;
    const char* text = reinterpret_cast<const char*>(e);
    // x and widths shift right by 4 and y by 3; heights shift by 3 when interlaced and by 4
    // otherwise. An x of 0x0140 (320) gives 20.
    const int heightShift = interlaced ? 3 : 4;
    info.name = paddedText(text, 10);
    info.description = paddedText(text + 10, 20);
    info.startX = static_cast<std::int16_t>(be16(e + 30) >> 4);
    info.startY = static_cast<std::int16_t>(be16(e + 32) >> 3);
    info.startWidth = static_cast<std::int16_t>(be16(e + 34) >> 4);
    info.startHeight = static_cast<std::int16_t>(be16(e + 36) >> heightShift);
    info.endX = static_cast<std::int16_t>(be16(e + 38) >> 4);
    info.endY = static_cast<std::int16_t>(be16(e + 40) >> 3);
    info.endWidth = static_cast<std::int16_t>(be16(e + 42) >> 4);
    info.endHeight = static_cast<std::int16_t>(be16(e + 44) >> heightShift);
    info.input = be16(e + 54);
    info.duration = be16(e + 58);
    info.nextMove = be16(e + 74);
    info.delay = be16(e + 76);
    info.backgroundSource = be16(e + 82);
    info.flags = e[86];
    if (deviceType == 11) {
        info.foregroundInput = be16(e + 112);
        info.foregroundSource = be16(e + 114);
    }
    info.valid = true;
}

// The header is followed by one signed move-number byte per move. The entries follow at the
// header's offset: 108 bytes each, 118 for type 11.
bool KeyerJobCatalog::readMoveIndex(std::istream& in, bool interlaced)
{
    m_folders[L"dve"] = KeyerFolderInfo(L"dve", 0);
    MediaMap& media = m_contents[L"dve"];
    media.clear();
    auto damaged = [this](const wchar_t* why) {
        rLog(catalogChannel, "moves.all: %s", toUtf8(why).c_str());
        setResult(UnexpectedReply, false);
        m_status.setStatusText(String(L"moves.all is damaged: ") + why);
        return false;
    };

    std::streamoff size = streamLength(in);
    if (size < moveHeaderSize)
        return damaged(L"shorter than its header");
    BinaryReader reader(in, true);
    std::uint32_t unused = 0;
    std::int32_t count = 0, offset = 0;
    reader.readU32(unused).readU32(count).readU32(offset);
    if (!in)
        return damaged(L"header unreadable");
    if (count <= 0)
        return true;
    // Clamping also keeps the number read within the 64-byte numbers array.
    if (count > MaxMoves) {
        rLog(catalogChannel, "moves.all counts %d moves; the list holds %d", count, static_cast<int>(MaxMoves));
        count = MaxMoves;
    }
    // Each bound is checked before reading. With count 3, offset 76 and 108-byte entries, the file
    // must hold at least 76 + 324 = 400 bytes.
    if (moveHeaderSize + count > size)
        return damaged(L"cut off inside the move numbers");
    signed char numbers[MaxMoves];
    in.read(reinterpret_cast<char*>(numbers), count);
    const std::streamoff entrySize = m_deviceType == 11 ? EknMoveEntrySize : MoveEntrySize;
    if (!in || offset < 0 || offset > size)
        return damaged(L"entry offset outside the file");
    if (offset + count * entrySize > size)
        return damaged(L"cut off inside an entry");
    in.seekg(offset, std::ios::beg);
    MediaMap read;
    for (std::int32_t i = 0; i < count; ++i) {
        // Names count from one, so move number 0 gives "move1.dv1"; two entries with the same
        // number keep the first record.
        String name = String::format(L"move%d.dv1", numbers[i] + 1);
        KeyerMediaInfo info(name);
        readMoveEntry(in, info.getMoveInfo(), interlaced, m_deviceType);
        if (!in)
            return damaged(L"cut off inside an entry");
        read.emplace(name, info);
    }
    media.swap(read);
    return true;
}

} // namespace ax
