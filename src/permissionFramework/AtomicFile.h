#pragma once
// Reading the store's files whole, and replacing a file without ever leaving a
// half-written one in its place.

#include <cstddef>
#include <string>

namespace ax {

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. An existing target keeps its permission bits unless
// forceMode is set; a new one is created with the given mode. False (the target untouched,
// the temporary removed) when any step fails.
bool writeFileReplacing(const std::string& path, const std::string& bytes, unsigned mode = 0644,
                        bool forceMode = false);

// Reads a whole regular file of at most maxSize bytes. False when it is missing, is not
// a regular file (a folder, or a pipe that would block the reader), is larger, or cannot
// be read; the reason is put into why when given.
bool readWholeFile(const std::string& path, std::size_t maxSize, std::string& out, std::string* why = nullptr);

} // namespace ax
