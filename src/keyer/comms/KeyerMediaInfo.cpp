/*
 * Gives the media records their copy, equality and accessor logic. Each operator== compares field
 * by field, so the catalogue can tell whether anything it shows has changed. KeyerMediaState owns
 * an optional FreeImage preview that copies never take over. KeyerScheduleInfo maps the command's
 * numbers 1..10 to storage slots.
 */
#include "keyer/comms/KeyerMediaInfo.h"

#include <FreeImage.h>

bool DependencyInfo::operator==(const DependencyInfo& o) const
{
    // Dependencies are compared pairwise in order by name, kind and found, so the same entries in
    // another order count as different.
    if (m_kind != o.m_kind || m_state != o.m_state || m_dependencies.size() != o.m_dependencies.size())
        return false;
    for (size_t i = 0; i < m_dependencies.size(); ++i) {
        const auto& a = m_dependencies[i];
        const auto& b = o.m_dependencies[i];
        if (a.name != b.name || a.kind != b.kind || a.found != b.found)
            return false;
    }
    return true;
}

namespace ax {

KeyerMediaState& KeyerMediaState::operator=(const KeyerMediaState& other)
{
    if (this == &other)
        return *this;
    // m_preview and m_ownsPreview are left alone, so an assigned-to record keeps its own bitmap,
    // and a copy-constructed one starts with none.
    m_present = other.m_present;
    m_field4 = other.m_field4;
    m_field3 = other.m_field3;
    m_field5 = other.m_field5;
    m_blocks = other.m_blocks;
    m_field2 = other.m_field2;
    m_x = other.m_x;
    m_y = other.m_y;
    m_state.set(other.getStateWord());
    m_text = other.m_text;
    m_hasSource = other.m_hasSource;
    m_source = other.m_source;
    m_extra = other.m_extra;
    return *this;
}

KeyerMediaState::~KeyerMediaState()
{
    // Frees the bitmap only when this record owns it.
    releasePreview();
}

bool KeyerMediaState::operator==(const KeyerMediaState& o) const
{
    return m_field4 == o.m_field4 && m_field3 == o.m_field3 && m_field5 == o.m_field5 && m_blocks == o.m_blocks &&
           m_field2 == o.m_field2 && m_x == o.m_x && m_y == o.m_y && getStateWord() == o.getStateWord() &&
           m_text == o.m_text && m_hasSource == o.m_hasSource && m_source == o.m_source && m_extra == o.m_extra;
}

void KeyerMediaState::setListFields(int field2, int field3, int field4, int field5)
{
    m_field2 = field2;
    m_field3 = field3;
    m_field4 = field4;
    m_field5 = field5;
}

String KeyerMediaState::getPositionText() const
{
    return String::format(L"(%d, %d)", m_x, m_y);
}

void KeyerMediaState::setPreview(FIBITMAP* bitmap)
{
    // Setting the bitmap already held returns early; releasing first would free the bitmap that is
    // about to be kept.
    if (bitmap == m_preview)
        return;
    releasePreview();
    m_preview = bitmap;
    // Passing nullptr drops the old bitmap and leaves nothing owned.
    m_ownsPreview = bitmap != nullptr;
}

FIBITMAP* KeyerMediaState::takePreview()
{
    // The record forgets the bitmap without freeing it; with no preview, nullptr is returned.
    FIBITMAP* b = m_preview;
    m_preview = nullptr;
    m_ownsPreview = false;
    return b;
}

void KeyerMediaState::releasePreview()
{
    if (m_ownsPreview && m_preview)
        FreeImage_Unload(m_preview);
    m_preview = nullptr;
    m_ownsPreview = false;
}

bool KeyerMoveInfo::operator==(const KeyerMoveInfo& o) const
{
    return valid == o.valid && name == o.name && description == o.description && flags == o.flags &&
           startX == o.startX && startY == o.startY && startWidth == o.startWidth && startHeight == o.startHeight &&
           endX == o.endX && endY == o.endY && endWidth == o.endWidth && endHeight == o.endHeight &&
           input == o.input && foregroundInput == o.foregroundInput && backgroundSource == o.backgroundSource &&
           foregroundSource == o.foregroundSource && nextMove == o.nextMove && duration == o.duration &&
           delay == o.delay;
}

String KeyerLogoInfo::getPositionText() const
{
    return String::format(L"Position(X,Y): %d,%d", static_cast<int>(x), static_cast<int>(y));
}

bool KeyerLogoInfo::operator==(const KeyerLogoInfo& o) const
{
    return valid == o.valid && present == o.present && name == o.name && description == o.description &&
           slot == o.slot && flags == o.flags && x == o.x && y == o.y;
}

bool KeyerMediaInfo::operator==(const KeyerMediaInfo& o) const
{
    return m_name == o.m_name && m_size == o.m_size && m_text == o.m_text && m_dependency == o.m_dependency &&
           m_state == o.m_state && m_move == o.m_move && m_logo == o.m_logo;
}

int KeyerScheduleInfo::slotOf(int number)
{
    // Storage order of the command's numbers 1..10: 3, 6, 8, 7, 1, 10, 9, 2, 5, 4.
    static const int slots[10] = {4, 7, 0, 9, 8, 1, 3, 2, 6, 5};
    // Number 5 gives slots[4], slot 8, and number 3 gives slot 0; numbers outside 1..10 give -1.
    return number >= 1 && number <= 10 ? slots[number - 1] : -1;
}

int KeyerScheduleInfo::get(int number) const
{
    int s = slotOf(number);
    // Numbers out of range read as 0, and set ignores them.
    return s < 0 ? 0 : m_values[s];
}

void KeyerScheduleInfo::set(int number, int value)
{
    int s = slotOf(number);
    if (s >= 0)
        m_values[s] = value;
}

void KeyerScheduleInfo::clear()
{
    m_set = false;
    for (int& v : m_values)
        v = 0;
}

void KeyerScheduleInfo::updateSet()
{
    // Recomputed from the values alone: all zeros clear the flag even after setSet(true).
    m_set = false;
    for (int v : m_values)
        if (v != 0)
            m_set = true;
}

bool KeyerScheduleInfo::operator==(const KeyerScheduleInfo& o) const
{
    // The set flag takes part, so equal values with different flags compare unequal.
    if (m_set != o.m_set)
        return false;
    for (int i = 0; i < 10; ++i)
        if (m_values[i] != o.m_values[i])
            return false;
    return true;
}

void KeyerCacheInfo::set(unsigned int unlocked, unsigned int freeBlocks, unsigned int total)
{
    // Any call to set marks the figures valid, zeros included; only clear makes them invalid.
    m_valid = true;
    m_unlocked = unlocked;
    m_free = freeBlocks;
    m_total = total;
}

void KeyerCacheInfo::clear()
{
    m_valid = false;
    m_unlocked = m_free = m_total = 0;
}

bool KeyerCacheInfo::operator==(const KeyerCacheInfo& o) const
{
    return m_valid == o.m_valid && m_unlocked == o.m_unlocked && m_free == o.m_free && m_total == o.m_total;
}

} // namespace ax
