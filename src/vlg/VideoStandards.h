#pragma once
// The video standards (raster, interlace, pixel aspect, rate) that projects and devices
// use, read from the design program's "standards.xml" and keyed by mode number.

#include "ax/String.h"

#include <map>
#include <string>

struct VideoStandard {
    bool interlaced = false;
    int height = 0;
    int pixelAspectH = 0;
    int pixelAspectV = 0;
    int top = 0;
    int width = 0;
    int rate = 0;
    ax::String name;
    int mode = 0;
};

class VideoStandards {
public:
    using map_type = std::map<int, VideoStandard>;

    VideoStandards() = default;
    explicit VideoStandards(const std::string& fileName) { load(fileName); }

    // Empties the table and the selection, then reads every `standard` element of the
    // file. False when the file cannot be read or a standard lacks an attribute; the
    // standards read before the fault stay. A later standard replaces one of equal mode.
    bool load(const std::string& fileName);

    // Selects the standard of the mode; false, selection unchanged, when there is none.
    bool select(int mode);
    bool hasSelected() const { return m_hasSelected; }
    // The selected standard; a default record while nothing is selected.
    const VideoStandard& getSelected() const;

    // The standard of the mode, or null.
    const VideoStandard* find(int mode) const;
    std::size_t size() const { return m_standards.size(); }
    map_type::const_iterator begin() const { return m_standards.begin(); }
    map_type::const_iterator end() const { return m_standards.end(); }

private:
    map_type m_standards;
    int m_selectedMode = 0;
    bool m_hasSelected = false;
};
