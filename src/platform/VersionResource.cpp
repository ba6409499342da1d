/*
 * Reads version strings from a 64-bit little-endian ELF file and turns them into Windows-style
 * version information. readVersionResource checks the ELF header, loads the section headers and
 * the section-name table, and finds the section named ".axversion". It passes that section's bytes
 * to parseVersionBlock, which splits them into Key=Value lines and fills the fixed numbers from
 * FileVersion and ProductVersion. Every read goes through readAt.
 */
#include "platform/VersionResource.h"

#include "platform/FileFind.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

bool readAt(std::ifstream& in, std::uint64_t offset, void* buffer, std::size_t n)
{
    // A failed or short read leaves failbit set, and seekg does nothing while it is set, so the
    // state is cleared before each seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n)));
}

void parseVersion(const std::wstring& text, std::uint32_t& ms, std::uint32_t& ls)
{
    std::uint32_t part[4] = {0, 0, 0, 0};
    int i = 0;
    for (wchar_t c : text) {
        if (c == L'.' || c == L',') {
            // A fifth part ends the parse.
            if (++i == 4)
                break;
        } else if (c >= L'0' && c <= L'9') {
            // The mask keeps each part within 16 bits, so "70000" becomes 4464.
            part[i] = (part[i] * 10 + static_cast<std::uint32_t>(c - L'0')) & 0xFFFF;
        }
    }
    ms = (part[0] << 16) | part[1];
    ls = (part[2] << 16) | part[3];
}

} // namespace

void parseVersionBlock(const std::string& text, VersionResource& out)
{
    // The reset clears strings from an earlier call and restores the language and code page
    // defaults.
    out = VersionResource();
    size_t pos = 0;
    while (pos < text.size()) {
        // The section also holds the C string's terminating NUL, so NUL ends a line as well; the
        // empty lines this leaves are skipped below.
        size_t end = text.find_first_of("\n\0", pos, 2);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = line.find('=');
        // Lines without '=' or with an empty key are skipped. A repeated key keeps its last value.
        if (eq == std::string::npos || eq == 0)
            continue;
        out.strings[fromNativePath(line.substr(0, eq))] = fromNativePath(line.substr(eq + 1));
    }
    out.fixed.signature = 0xFEEF04BD;
    out.fixed.strucVersion = 0x00010000;
    auto fv = out.strings.find(L"FileVersion");
    if (fv != out.strings.end())
        parseVersion(fv->second, out.fixed.fileVersionMS, out.fixed.fileVersionLS);
    auto pv = out.strings.find(L"ProductVersion");
    if (pv != out.strings.end())
        parseVersion(pv->second, out.fixed.productVersionMS, out.fixed.productVersionLS);
    out.fixed.fileOS = 0x00040004; // VOS_NT_WINDOWS32, the value callers compare against
    out.fixed.fileType = 1;        // VFT_APP
}

bool readVersionResource(const std::wstring& modulePath, VersionResource& out)
{
    std::ifstream in(toNativePath(modulePath), std::ios::binary);
    if (!in)
        return false;
    Elf64_Ehdr eh;
    if (!readAt(in, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
        return false;
    // The entry-size check makes the raw read into Elf64_Shdr match the file's layout. The cap of
    // 4096 bounds the allocation, and the e_shstrndx check keeps the index below inside sections.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shnum > 4096 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!readAt(in, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return false;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_size == 0 || names.sh_size > (1u << 24))
        return false;
    // The extra NUL lets strcmp stop inside the buffer for any sh_name below sh_size.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!readAt(in, names.sh_offset, nameTable.data(), names.sh_size))
        return false;
    for (const Elf64_Shdr& s : sections) {
        // The first section with this name decides the result: if it is unusable, the function
        // fails instead of looking further.
        if (s.sh_name >= names.sh_size || std::strcmp(&nameTable[s.sh_name], ".axversion") != 0)
            continue;
        if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > (1u << 20))
            return false;
        std::string block(s.sh_size, '\0');
        if (!readAt(in, s.sh_offset, &block[0], s.sh_size))
            return false;
        parseVersionBlock(block, out);
        return true;
    }
    return false;
}

} // namespace platform
