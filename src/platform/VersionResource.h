#pragma once
// Version information of an executable. Windows keeps it in a version resource; our
// programs keep the same strings in an ELF section named ".axversion" that holds
// "Key=Value" lines (UTF-8), written with AX_DEFINE_VERSION_BLOCK in the program's source.
// "FileVersion" and "ProductVersion" ("a.b.c.d") also fill the fixed numbers.

#include <cstdint>
#include <map>
#include <string>

namespace platform {

struct FixedFileInfo {
    std::uint32_t signature = 0;
    std::uint32_t strucVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

struct VersionResource {
    std::map<std::wstring, std::wstring> strings;
    std::uint16_t language = 0x0409;
    std::uint16_t codePage = 1200;
    FixedFileInfo fixed;
};

// Reads the version block of a module; false when the file is unreadable, not ELF, or has
// no ".axversion" section.
bool readVersionResource(const std::wstring& modulePath, VersionResource& out);

// Parses the text of a version block (exposed for the tests).
void parseVersionBlock(const std::string& text, VersionResource& out);

} // namespace platform

// Embeds a version block ("Key=Value\n" lines) in the program that compiles this line.
#define AX_DEFINE_VERSION_BLOCK(text)                                                     \
    extern "C" __attribute__((used, section(".axversion"))) const char axVersionBlock[] = text
