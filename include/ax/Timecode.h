#pragma once
// Hours, minutes, seconds and frames against a frame count, for the frame rates the
// schedule and time fields offer. NTSC (types 4 and 5) counts drop-frame: two (Brazil:
// four) frame numbers are skipped at the start of every minute that is not a multiple
// of ten, so the displayed time keeps pace with the 29.97 Hz wall clock.

#include <string>

namespace ax {

class Timecode {
public:
    // The frame-rate record filled by setType.
    struct FrameRate {
        int type;
        int dropFrames;    // frame numbers skipped at each drop
        int dropPeriod;    // minutes between drops; 0: no dropping
        int dropException; // no drop in minutes that are a multiple of this
        int fps;
        char name[32];
        char format[32]; // printf form of the display text: h, m, s, frames
    };

    // Type 0: NTSC drop-frame. The time fields start at zero.
    Timecode();
    Timecode(int hours, int minutes, int seconds, int frames, int type);

    // Fills the rate from the type's row; an unknown type gets NTSC drop-frame but keeps
    // its number. Always returns 0.
    int setType(int type);
    int getType() const { return m_rate.type; }
    const FrameRate& getRate() const { return m_rate; }

    // Stores the fields as given, without range checks.
    void set(int hours, int minutes, int seconds, int frames);
    int getHours() const { return m_hours; }
    int getMinutes() const { return m_minutes; }
    int getSeconds() const { return m_seconds; }
    int getFrames() const { return m_frames; }

    long toFrameCount() const;
    void setFrameCount(long count);

    // The display text, "01h:02m:03s.04" (the rate's format, two digits a field).
    std::string toString() const;

    // Frame count to time. Without a rate: NTSC drop-frame at 30 fps. Hours do not wrap
    // at 24.
    static void framesToTime(long count, int& hours, int& minutes, int& seconds, int& frames,
                             const FrameRate* rate = nullptr);
    // Time to frame count. Without a rate: NTSC drop-frame at 30 fps.
    static long timeToFrames(int hours, int minutes, int seconds, int frames,
                             const FrameRate* rate = nullptr);

private:
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_frames = 0;
    FrameRate m_rate;
};

} // namespace ax
