#pragma once
// A file written under a temporary name in the target's folder and renamed over the
// target only when everything was written: a failed or abandoned write leaves the old
// file as it was.

#include <cstdio>
#include <string>

namespace media {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false (error() says why) when the folder cannot take it.
    bool open(const std::string& target);
    bool isOpen() const { return m_file != nullptr; }
    std::FILE* file() const { return m_file; }
    // Flushes, syncs and renames the temporary file over the target; false (the target
    // untouched, the temporary file removed) when any step fails.
    bool commit();
    // Removes the temporary file.
    void abandon();
    const std::string& error() const { return m_error; }
    const std::string& target() const { return m_target; }

    // The whole content in one go.
    static bool write(const std::string& target, const std::string& content, std::string* error);

private:
    std::FILE* m_file = nullptr;
    std::string m_target;
    std::string m_tempName;
    std::string m_error;
};

} // namespace media
