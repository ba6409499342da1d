/*
 * Holds an hours, minutes, seconds and frames time code plus a frame rate picked by type number
 * from a fixed table, and converts between that time code and a running frame count. setType
 * copies a row into m_rate; toFrameCount and setFrameCount pass m_rate to the static timeToFrames
 * and framesToTime. Where a rate has a drop period, frame numbers are skipped: dropFrames of them
 * at the start of every dropPeriod-th minute, except every dropException-th minute.
 */
#include "ax/Timecode.h"

#include <cstdio>
#include <cstring>

namespace ax {
namespace {

const char kFormat[] = "%.2ih:%.2im:%.2is.%.2i";

struct Row {
    int type;
    const char* name;
    int fps;
    int dropFrames; // -1: keep the previous value (it has no effect without a drop period)
    int dropPeriod;
    int dropException;
};

// The NTSC rows skip 2 or 4 frame numbers at each minute except every tenth.
const Row kRows[] = {
    {1, "100 FPS", 100, -1, 0, 0},
    {2, "CD", 75, -1, 0, 0},
    {3, "MIDI", 30, -1, 0, 0},
    {4, "NTSC", 30, 2, 1, 10},
    {5, "NTSC Brazil", 30, 4, 1, 10},
    {6, "PAL", 25, -1, 0, 0},
    {7, "FILM", 24, -1, 0, 0},
    {8, "Super 8", 18, -1, 0, 0},
};
// Used for any type number not in kRows.
const Row kDefaultRow = {0, "NTSC", 30, 2, 1, 10};

const Timecode::FrameRate kNtsc = {0, 2, 1, 10, 30, "NTSC", "%.2ih:%.2im:%.2is.%.2i"};

// Frame numbers skipped before real frame a (a counted in frame numbers).
long long drops(long long a, const Timecode::FrameRate& r)
{
    long long minutes = a / r.fps / 60;
    // For example NTSC a = 1800 (one minute) gives 2 * (1 - 0) = 2; a = 18000 (ten minutes) gives
    // 2 * (10 - 1) = 18.
    return r.dropFrames * (minutes / r.dropPeriod - minutes / r.dropException);
}

} // namespace

Timecode::Timecode()
    : m_rate(kNtsc)
{
}

Timecode::Timecode(int hours, int minutes, int seconds, int frames, int type)
    : m_rate(kNtsc)
{
    setType(type);
    set(hours, minutes, seconds, frames);
}

int Timecode::setType(int type)
{
    // The last matching row wins; an unknown type gets the NTSC values while m_rate.type keeps the
    // given number.
    const Row* row = &kDefaultRow;
    for (const Row& r : kRows)
        if (r.type == type)
            row = &r;
    m_rate.type = type;
    m_rate.fps = row->fps;
    // For example moving from NTSC Brazil to PAL keeps dropFrames 4, which PAL's drop period of 0
    // leaves unused.
    if (row->dropFrames >= 0)
        m_rate.dropFrames = row->dropFrames;
    m_rate.dropPeriod = row->dropPeriod;
    m_rate.dropException = row->dropException;
    // snprintf cuts the name to fit m_rate.name and always ends it with NUL.
    std::snprintf(m_rate.name, sizeof m_rate.name, "%s", row->name);
    std::snprintf(m_rate.format, sizeof m_rate.format, "%s", kFormat);
    return 0;
}

// No range checks: frames past fps or minutes past 59 are stored as given.
void Timecode::set(int hours, int minutes, int seconds, int frames)
{
    m_hours = hours;
    m_minutes = minutes;
    m_seconds = seconds;
    m_frames = frames;
}

long Timecode::toFrameCount() const
{
    return timeToFrames(m_hours, m_minutes, m_seconds, m_frames, &m_rate);
}

void Timecode::setFrameCount(long count)
{
    framesToTime(count, m_hours, m_minutes, m_seconds, m_frames, &m_rate);
}

std::string Timecode::toString() const
{
    char text[64];
    // Precision 2 gives at least two digits: 1, 2, 3, 4 prints "01h:02m:03s.04".
    std::snprintf(text, sizeof text, "%.2ih:%.2im:%.2is.%.2i", m_hours, m_minutes, m_seconds,
                  m_frames);
    return text;
}

long Timecode::timeToFrames(int hours, int minutes, int seconds, int frames,
                            const FrameRate* rate)
{
    // 64-bit throughout: the fields are unchecked and hours do not wrap.
    long long m = static_cast<long long>(hours) * 60 + minutes;
    if (!rate)
        return static_cast<long>(frames + 2 * (899 * m + m / 10 + 15LL * seconds));
    long long count = frames + (seconds + m * 60) * rate->fps;
    if (rate->dropPeriod > 0)
        count -= (m / rate->dropPeriod - m / rate->dropException) * rate->dropFrames;
    return static_cast<long>(count);
}

void Timecode::framesToTime(long count, int& hours, int& minutes, int& seconds, int& frames,
                            const FrameRate* rate)
{
    // A null rate means NTSC.
    const FrameRate& r = rate ? *rate : kNtsc;
    long long a = count;
    if (r.dropPeriod > 0) {
        // Real frames to frame numbers: add back the numbers skipped so far. Adding them
        // can carry a into a later minute with drops of its own, so repeat until stable.
        long long added = drops(a, r);
        // For example NTSC 1800: 2 numbers are added, drops(1802) is still 2, so a = 1802, which
        // gives 00:01:00.02 as timeToFrames expects.
        a += added;
        for (;;) {
            long long next = drops(a, r);
            if (next == added)
                break;
            a += next - added;
            added = next;
        }
    }
    long long totalSeconds = a / r.fps;
    long long totalMinutes = totalSeconds / 60;
    frames = static_cast<int>(a % r.fps);
    seconds = static_cast<int>(totalSeconds % 60);
    // Hours are not wrapped at 24.
    hours = static_cast<int>(totalMinutes / 60);
    minutes = static_cast<int>(totalMinutes % 60);
}

} // namespace ax
