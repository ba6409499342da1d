#pragma once
// Replacing a file without ever leaving a half-written one in its place.

#include <string>

namespace ax {

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. An existing target keeps its permission bits unless
// forceMode is set; a new one is created with the given mode. False (the target untouched,
// the temporary removed) when any step fails.
bool writeFileReplacing(const std::string& path, const std::string& bytes, unsigned mode = 0644,
                        bool forceMode = false);

} // namespace ax
