#pragma once
// What the device jobs learn about one media file of a device. The catalogue copies these
// records into its own objects and compares old and new copies to decide whether a view
// must be refreshed, so every record is a value with copy and equality.

#include "ax/CrtFile.h"
#include "ax/String.h"
#include "ax/UnaryState.h"

#include <cstdint>
#include <vector>

struct FIBITMAP;

// The media files one media file refers to, as its scanner found them.
class DependencyInfo {
public:
    // kind: the scanner that reads the file
    enum Kind { DataFile = 2, VlgLogo = 3, Playlist = 5 };

    std::vector<DependencyScanner::Dependency>& getDependencies() { return m_dependencies; }
    const std::vector<DependencyScanner::Dependency>& getDependencies() const { return m_dependencies; }
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    // The negated scanner result: 0 after a successful scan.
    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }

    bool operator==(const DependencyInfo& o) const;
    bool operator!=(const DependencyInfo& o) const { return !(*this == o); }

private:
    std::vector<DependencyScanner::Dependency> m_dependencies;
    int m_kind = 0;
    int m_state = 0;
};

namespace ax {

// Play and cache state of one media, from the metadata job.
class KeyerMediaState {
public:
    enum StateBits : unsigned int { Cached = 2, Cued = 4, OnAir = 8, Loading = 0x10, Scheduled = 0x20 };

    KeyerMediaState() = default;
    KeyerMediaState(const KeyerMediaState& other) { *this = other; }
    // Copies every field but the preview: a copy never shares or owns the source's bitmap.
    KeyerMediaState& operator=(const KeyerMediaState& other);
    ~KeyerMediaState();

    // Equality ignores the preview and the present flag.
    bool operator==(const KeyerMediaState& o) const;
    bool operator!=(const KeyerMediaState& o) const { return !(*this == o); }

    bool isPresent() const { return m_present; }
    void setPresent(bool p) { m_present = p; }
    // Fields 4, 3 and 5 of the device's full media list line.
    int getField4() const { return m_field4; }
    int getField3() const { return m_field3; }
    int getField5() const { return m_field5; }
    void setListFields(int field2, int field3, int field4, int field5);
    int getField2() const { return m_field2; }
    // Size in the device cache in units of 128 KiB.
    unsigned int getBlocks() const { return m_blocks; }
    void setBlocks(unsigned int blocks) { m_blocks = blocks; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    void setPosition(int x, int y) { m_x = x, m_y = y; }
    // "(x, y)"
    String getPositionText() const;
    UnaryStateT<unsigned int>& state() { return m_state; }
    unsigned int getStateWord() const { return const_cast<KeyerMediaState*>(this)->m_state.get(); }
    const String& getText() const { return m_text; }
    void setText(const String& text) { m_text = text; }
    bool hasSource() const { return m_hasSource; }
    int getSource() const { return m_source; }
    void setSource(bool has, int number) { m_hasSource = has, m_source = number; }
    int getExtra() const { return m_extra; }
    void setExtra(int v) { m_extra = v; }

    FIBITMAP* getPreview() const { return m_preview; }
    // Frees the previous bitmap when owned; the record owns the new one.
    void setPreview(FIBITMAP* bitmap);
    // Hands the bitmap to the caller, who then owns it.
    FIBITMAP* takePreview();
    void releasePreview();

private:
    bool m_ownsPreview = false;
    bool m_present = false;
    int m_field4 = 0, m_field3 = 0, m_field5 = 0;
    unsigned int m_blocks = 0;
    int m_field2 = 0;
    int m_x = 0, m_y = 0;
    UnaryStateT<unsigned int> m_state;
    String m_text;
    bool m_hasSource = false;
    int m_source = 0;
    FIBITMAP* m_preview = nullptr;
    int m_extra = 0;
};

// One DVE move from the device's move index.
struct KeyerMoveInfo {
    bool valid = false;
    String name;        // up to 10 characters, trailing blanks removed
    String description; // up to 20 characters, trailing blanks removed
    std::uint8_t flags = 0; // bit 0: the first input is the foreground input
    std::int16_t startX = 0, startY = 0, startWidth = 0, startHeight = 0;
    std::int16_t endX = 0, endY = 0, endWidth = 0, endHeight = 0;
    std::int16_t input = 0;
    std::int16_t foregroundInput = 0;
    std::int16_t backgroundSource = 0; // 0 or less: unchanged
    std::int16_t foregroundSource = 0; // 0 or less: unchanged
    std::int16_t nextMove = 0;         // 0: none
    std::int16_t duration = 0;         // video fields
    std::int16_t delay = 0;            // video fields

    void getStartRect(int& x, int& y, int& w, int& h) const { x = startX, y = startY, w = startWidth, h = startHeight; }
    void getEndRect(int& x, int& y, int& w, int& h) const { x = endX, y = endY, w = endWidth, h = endHeight; }
    bool operator==(const KeyerMoveInfo& o) const;
    bool operator!=(const KeyerMoveInfo& o) const { return !(*this == o); }
};

// One logo slot from the device's logo index.
struct KeyerLogoInfo {
    bool valid = false;
    bool present = false;
    String name;        // up to 10 characters, trailing blanks removed
    String description; // up to 32 characters, trailing blanks removed
    int slot = -1;
    unsigned int flags = 0;
    std::int16_t x = 0, y = 0;

    void getPosition(int& px, int& py) const { px = x, py = y; }
    // "Position(X,Y): x,y"
    String getPositionText() const;
    bool operator==(const KeyerLogoInfo& o) const;
    bool operator!=(const KeyerLogoInfo& o) const { return !(*this == o); }
};

// One media file of a device.
class KeyerMediaInfo {
public:
    explicit KeyerMediaInfo(const String& name = String()) : m_name(name) {}

    const String& getName() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    std::uint64_t getSize() const { return m_size; }
    void setSize(std::uint64_t size) { m_size = size; }
    // A second name the device reports for the file (a font's face name).
    const String& getText() const { return m_text; }
    void setText(const String& text) { m_text = text; }
    DependencyInfo& getDependencyInfo() { return m_dependency; }
    const DependencyInfo& getDependencyInfo() const { return m_dependency; }
    KeyerMediaState& getMediaState() { return m_state; }
    const KeyerMediaState& getMediaState() const { return m_state; }
    KeyerMoveInfo& getMoveInfo() { return m_move; }
    const KeyerMoveInfo& getMoveInfo() const { return m_move; }
    KeyerLogoInfo& getLogoInfo() { return m_logo; }
    const KeyerLogoInfo& getLogoInfo() const { return m_logo; }

    bool operator==(const KeyerMediaInfo& o) const;
    bool operator!=(const KeyerMediaInfo& o) const { return !(*this == o); }

private:
    String m_name;
    std::uint64_t m_size = 0;
    String m_text;
    DependencyInfo m_dependency;
    KeyerMediaState m_state;
    KeyerMoveInfo m_move;
    KeyerLogoInfo m_logo;
};

// The schedule of one media. The ten numbers are stored in the order 3, 6, 8, 7, 1, 10,
// 9, 2, 5, 4 of the device's "schedule" command; get/set take the command's numbering.
class KeyerScheduleInfo {
public:
    bool isSet() const { return m_set; }
    void setSet(bool s) { m_set = s; }
    void clear();
    // number: 1..10 in the order of the "schedule" command.
    int get(int number) const;
    void set(int number, int value);
    // Marks the record set when any number is non-zero (after a query).
    void updateSet();
    bool operator==(const KeyerScheduleInfo& o) const;
    bool operator!=(const KeyerScheduleInfo& o) const { return !(*this == o); }

private:
    static int slotOf(int number);
    bool m_set = false;
    int m_values[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Cache figures of a device, in units of 128 KiB.
class KeyerCacheInfo {
public:
    bool isValid() const { return m_valid; }
    unsigned int getUnlockedBlocks() const { return m_unlocked; }
    unsigned int getFreeBlocks() const { return m_free; }
    unsigned int getTotalBlocks() const { return m_total; }
    void set(unsigned int unlocked, unsigned int freeBlocks, unsigned int total);
    void clear();
    bool operator==(const KeyerCacheInfo& o) const;
    bool operator!=(const KeyerCacheInfo& o) const { return !(*this == o); }

private:
    bool m_valid = false;
    unsigned int m_unlocked = 0, m_free = 0, m_total = 0;
};

} // namespace ax
