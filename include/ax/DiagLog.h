#pragma once
// The diagnostic log file: a log node that writes the channels "diag.xml" lists to the
// file it names. Start-up reads the configuration with DiagConfig and, when that
// succeeded, calls subscribeDiagLog and keeps the result for the life of the program.
//
// The file's size value counts kilobytes (1024 bytes); 0 or less means the default of
// 1024. When a line would take the file past that size, the file is renamed to
// "<file>.1" (replacing the one before) and a new file is started, so the log holds the
// latest lines and takes at most twice the size on disk.

#include "ax/Exception.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ax {

class DiagConfig;

// The log file cannot be made: a path outside the configuration's folder, a missing
// folder, a file that cannot be created.
AX_DECLARE_EXCEPTION(diag_error);

// Owns the log node; destroying it unsubscribes the node from every channel and closes
// the file.
class DiagLog {
public:
    ~DiagLog();
    DiagLog(const DiagLog&) = delete;
    DiagLog& operator=(const DiagLog&) = delete;

    const std::filesystem::path& file() const;
    std::int64_t limitBytes() const;

private:
    class Node;
    explicit DiagLog(std::unique_ptr<Node> node);
    friend std::unique_ptr<DiagLog> subscribeDiagLog(const DiagConfig&,
                                                     const std::filesystem::path&);

    std::unique_ptr<Node> m_node;
};

// Deletes the previous log file, starts a new one and subscribes it to every channel of
// every component the configuration lists. The configured path is taken relative to
// folder (the folder "diag.xml" was read from; empty: the working directory), with "\"
// as a separator too, and must stay inside it. Null when the configuration names no
// file; throws diag_error when the file cannot be made.
std::unique_ptr<DiagLog> subscribeDiagLog(const DiagConfig& config,
                                          const std::filesystem::path& folder = {});

} // namespace ax
