#pragma once
// Which log channels go to a log file, and which file: read from "diag.xml".
//
//   <diag>
//     <log>
//       <file path="mediadesk.log" size="2048">
//         <component name="net" channel="debug/ftp/control"/>
//       </file>
//     </log>
//   </diag>
//
// Without the file nothing is logged to a file.

#include "ax/String.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ax {

class DiagConfig {
public:
    using ComponentMap = std::map<String, std::vector<String>>;

    DiagConfig() = default;

    // Reads the file into this object. False for a missing or unreadable file, a document
    // that is not well-formed XML 1.0, a file element without "path" and a document that
    // ends inside a file element; what was read before the failure stays.
    bool load(const String& path);

    // The log file; "" until a file element was read.
    const String& getPath() const { return m_path; }
    // The file element's "size" (1024 when absent; text that is not a number gives 0).
    std::int64_t getSize() const { return m_size; }
    // Component name to its channels, in file order, duplicates kept.
    const ComponentMap& getComponents() const { return m_components; }

private:
    String m_path;
    std::int64_t m_size = 0;
    ComponentMap m_components;
};

} // namespace ax
