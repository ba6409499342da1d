#pragma once
// The small preferences file of the store, "data/preferences.xml": name/value pairs.

#include "ax/Container.h"
#include "ax/String.h"

#include <string>

namespace ax {

struct Preference {
    String name;
    String value;
};

class PreferenceMap : public UTFStringContainerT<Preference> {
public:
    // Remembers the path and reads it; a missing or unreadable file reads nothing and is
    // not an error. An entry named twice keeps its first value.
    void load(const std::string& path);
    // Writes every entry, in name order, to the given path or, when it is empty, to the
    // remembered one. The text goes to a temporary file in the same folder that replaces
    // the old file only once it is complete. False when no path is known or the file was
    // not written (the old file is then left as it was).
    bool save(const std::string& path = std::string()) const;

    const std::string& getPath() const { return m_path; }
    // The value of the entry, or "".
    String getValue(const String& name) const;
    void setValue(const String& name, const String& value);

private:
    std::string m_path;
};

} // namespace ax
