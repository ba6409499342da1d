/*
 * Wraps the FFmpeg libraries to read one video or one audio stream from a media file. open picks
 * the stream, opens its decoder and calls indexStream, which reads every packet once to record
 * frame times and key frames, or the sample count, and then rewinds. Video callers use seekFrame
 * and nextFrame, which decode and convert frames to BGRA. Audio callers use setOutput, nextAudio
 * and rewindAudio, which resample to interleaved 16-bit samples. decodeNext is the shared
 * packet-to-frame loop. Times given to callers are in 100 ns units, and failures are kept as text
 * through fail.
 */
#include "platform/av/AvFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <numeric>

namespace av {

namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// 100 ns, the unit of m_duration, m_timePerFrame and the times frameTimes returns.
constexpr AVRational kHns{1, 10000000};

} // namespace

AvFile::~AvFile()
{
    close();
}

bool AvFile::available()
{
    return avformat_version() != 0 && avcodec_version() != 0 && swscale_version() != 0 && swresample_version() != 0;
}

// Returning false lets callers write "return fail(...)".
bool AvFile::fail(const std::string& message)
{
    m_error = message;
    return false;
}

// The FFmpeg free functions that take a pointer's address set it to null, so close may run twice
// or before any open; sws_freeContext does not, hence the explicit reset.
void AvFile::close()
{
    sws_freeContext(m_sws);
    m_sws = nullptr;
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    m_streamIndex = -1;
    m_frameTimes.clear();
    m_keyFrames.clear();
    m_fileHasVideo = m_fileHasAudio = false;
    m_drained = m_flushedResampler = false;
}

bool AvFile::open(const std::string& path, Stream stream)
{
    // Closing first releases any file opened before.
    close();
    // The libraries' own complaints about damaged input would go to stderr; what matters
    // of them comes back through error().
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    m_error.clear();
    m_stream = stream;
    m_nextFrame = 0;
    m_seekTarget = -1;
    m_duration = 0;
    m_sourceSamples = 0;
    int r = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
    if (r < 0)
        return fail("cannot open " + path + ": " + errorText(r));
    r = avformat_find_stream_info(m_format, nullptr);
    if (r < 0)
        return fail("cannot read the streams of " + path + ": " + errorText(r));
    // The container duration is in AV_TIME_BASE microseconds: 2,000,000 becomes 20,000,000 in 100
    // ns units.
    if (m_format->duration > 0)
        m_duration = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kHns);

    int video = -1;
    int audio = -1;
    // The first usable video stream and the first audio stream are kept, and the presence of each
    // is recorded whichever stream was asked for.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream* s = m_format->streams[i];
        // A cover picture is a video stream of one frame, not the clip's video.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && video < 0 && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = static_cast<int>(i);
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = static_cast<int>(i);
    }
    m_fileHasVideo = video >= 0;
    m_fileHasAudio = audio >= 0;
    m_streamIndex = stream == Video ? video : audio;
    if (m_streamIndex < 0)
        return fail(path + " has no " + (stream == Video ? "video" : "audio") + " stream");

    // Only the chosen stream's packets reach the decoder; the others are not even parsed.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (static_cast<int>(i) != m_streamIndex)
            m_format->streams[i]->discard = AVDISCARD_ALL;

    AVStream* s = m_format->streams[m_streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decoder)
        return fail(std::string("no decoder for ") + avcodec_get_name(s->codecpar->codec_id));
    m_codec = avcodec_alloc_context3(decoder);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_packet)
        return fail("out of memory");
    r = avcodec_parameters_to_context(m_codec, s->codecpar);
    if (r < 0)
        return fail("bad stream parameters: " + errorText(r));
    // Decoder threads pay off on large pictures; for small ones starting them costs more
    // than they save.
    const std::int64_t pixels = std::int64_t(s->codecpar->width) * s->codecpar->height;
    // A thread_count of 0 lets FFmpeg choose. 640×480, that is 307200 pixels, is the smallest
    // picture that gets threads.
    m_codec->thread_count = pixels >= 640 * 480 ? 0 : 1;
    // Sets the time base of packet timestamps, so the decoder can interpret them.
    m_codec->pkt_timebase = s->time_base;
    r = avcodec_open2(m_codec, decoder, nullptr);
    if (r < 0)
        return fail(std::string("cannot open the ") + decoder->name + " decoder: " + errorText(r));

    // indexStream flushes m_codec when it rewinds and reads the sample rate for audio, so it must
    // follow avcodec_open2.
    if (!indexStream())
        return false;

    if (stream == Video) {
        m_width = s->codecpar->width;
        m_height = s->codecpar->height;
        m_codecTag = s->codecpar->codec_tag;
        if (m_width <= 0 || m_height <= 0)
            return fail("the video stream has no picture size");
        if (m_frameTimes.empty())
            return fail("the video stream holds no frames");
        // 25 frames/s gives 10^7 × 1 / 25 = 400000. 30000/1001 gives 333667, as av_rescale rounds
        // to nearest.
        if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0)
            m_timePerFrame = av_rescale(10000000, s->avg_frame_rate.den, s->avg_frame_rate.num);
        else if (m_duration > 0)
            m_timePerFrame = m_duration / frameCount();
        if (m_timePerFrame <= 0)
            m_timePerFrame = 400000;
        if (m_duration <= 0)
            m_duration = m_timePerFrame * frameCount();
        // frameTimes subtracts this, so the first frame is at 0.
        m_startPts = m_frameTimes.front();
    } else {
        m_sourceRate = m_codec->sample_rate;
        m_sourceChannels = m_codec->ch_layout.nb_channels;
        if (m_sourceRate <= 0 || m_sourceChannels <= 0)
            return fail("the audio stream has no sample format");
        // Output starts at the source rate and channel count, so nextAudio works without a
        // setOutput call.
        if (!setOutput(m_sourceRate, m_sourceChannels))
            return false;
    }
    return true;
}

bool AvFile::indexStream()
{
    // One pass over the packets: the count of frames and where the key frames are cannot
    // be trusted from headers (many containers give none, or an estimate).
    AVStream* s = m_format->streams[m_streamIndex];
    // One (pts, key flag) pair per packet of the chosen stream, in decoding order.
    std::vector<std::pair<std::int64_t, bool>> packets;
    std::int64_t audioLength = 0;
    std::int64_t firstStamp = AV_NOPTS_VALUE;
    bool everyPacketStamped = true;
    for (;;) {
        int r = av_read_frame(m_format, m_packet);
        if (r < 0) {
            // The end, or a damaged tail: what was read before it is the clip.
            break;
        }
        if (m_packet->stream_index == m_streamIndex) {
            const std::int64_t pts = m_packet->pts;
            // The smallest stamp is kept, since the first packet in decoding order need not be the
            // first shown.
            if (pts != AV_NOPTS_VALUE && (firstStamp == AV_NOPTS_VALUE || pts < firstStamp))
                firstStamp = pts;
            if (m_stream == Video) {
                everyPacketStamped = everyPacketStamped && pts != AV_NOPTS_VALUE;
                packets.emplace_back(pts, (m_packet->flags & AV_PKT_FLAG_KEY) != 0);
            } else {
                // Audio durations add up in the stream's time base.
                audioLength += m_packet->duration;
            }
        }
        av_packet_unref(m_packet);
    }
    if (firstStamp == AV_NOPTS_VALUE)
        firstStamp = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    if (m_stream == Video) {
        if (everyPacketStamped) {
            // Packets come in decoding order; sorted by presentation time they are the frames.
            std::vector<std::int64_t> stamps;
            for (const auto& p : packets)
                stamps.push_back(p.first);
            // Sorting assumes each packet holds one frame; the stamps then become the display
            // order.
            std::sort(stamps.begin(), stamps.end());
            m_frameTimes = stamps;
        } else {
            // Streams that stamp only some packets (MPEG program streams) are taken as
            // one frame per frame duration from the first stamp.
            AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
            if (rate.num <= 0 || rate.den <= 0)
                rate = AVRational{25, 1};
            // Ticks per frame in the stream time base: 25 frames/s at 1/90000 gives 3600. Clamping
            // to at least 1 keeps the stamps strictly rising.
            const std::int64_t step = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), s->time_base));
            for (std::size_t i = 0; i < packets.size(); ++i)
                m_frameTimes.push_back(firstStamp + static_cast<std::int64_t>(i) * step);
        }
        // Key flags belong to packets in decoding order; a key frame is also the first of
        // its group in display order, which is where decoding may start.
        m_keyFrames.assign(m_frameTimes.size(), false);
        for (const auto& p : packets)
            if (p.second && p.first != AV_NOPTS_VALUE)
                m_keyFrames[static_cast<std::size_t>(frameIndexOf(p.first))] = true;
        if (!m_keyFrames.empty())
            m_keyFrames[0] = true;
    } else {
        // The summed packet durations are preferred, then the stream duration, then the
        // container's. Each is converted to samples at the source rate.
        if (audioLength > 0)
            m_sourceSamples = av_rescale_q(audioLength, s->time_base, AVRational{1, m_codec->sample_rate});
        else if (s->duration > 0)
            m_sourceSamples = av_rescale_q(s->duration, s->time_base, AVRational{1, m_codec->sample_rate});
        else if (m_format->duration > 0)
            m_sourceSamples = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, AVRational{1, m_codec->sample_rate});
    }
    const std::int64_t start = m_frameTimes.empty() ? firstStamp : m_frameTimes.front();
    // Indexing read to the end of the file, so decoding must restart from the first frame.
    if (!rewind(start))
        return fail("the file cannot be read again from its start");
    return true;
}

bool AvFile::rewind(std::int64_t timestamp)
{
    // A backward seek lands at or before the stamp. If it fails, the fallbacks go to the start of
    // the file, and nextFrame then decodes forward to the target.
    int r = av_seek_frame(m_format, m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(m_format, -1, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BYTE);
    if (r < 0)
        r = av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE);
    if (r < 0)
        return false;
    // Flushing drops frames from before the seek, and clearing m_drained lets the end-of-file
    // drain run again.
    avcodec_flush_buffers(m_codec);
    m_drained = false;
    return true;
}

std::vector<std::int64_t> AvFile::frameTimes() const
{
    std::vector<std::int64_t> out;
    out.reserve(m_frameTimes.size());
    // tb falls back to 1/1 when no file is open.
    const AVRational tb = m_format ? m_format->streams[m_streamIndex]->time_base : AVRational{1, 1};
    for (std::int64_t t : m_frameTimes)
        out.push_back(av_rescale_q(t - m_startPts, tb, kHns));
    return out;
}

bool AvFile::isKeyFrame(std::int64_t frame) const
{
    return frame >= 0 && frame < frameCount() && m_keyFrames[static_cast<std::size_t>(frame)];
}

std::int64_t AvFile::frameIndexOf(std::int64_t pts) const
{
    // lower_bound finds the first stamp not below pts. The one before it is chosen only when
    // strictly closer, so ties go to the later frame. Past the last stamp, the last frame is
    // returned. With stamps {0, 3600, 7200}, pts 5000 gives index 1.
    auto it = std::lower_bound(m_frameTimes.begin(), m_frameTimes.end(), pts);
    if (it == m_frameTimes.end())
        return frameCount() - 1;
    if (it != m_frameTimes.begin() && *it != pts && pts - *(it - 1) < *it - pts)
        --it;
    return it - m_frameTimes.begin();
}

bool AvFile::seekFrame(std::int64_t n)
{
    // seekFrame only sets m_seekTarget and may seek the container; nextFrame does the decoding up
    // to the target.
    if (m_stream != Video || !m_codec || n < 0 || n >= frameCount())
        return false;
    // Each seek gets one retry in nextFrame.
    m_seekRetried = false;
    if (n == m_nextFrame && m_seekTarget < 0)
        return true;
    // Frames just ahead are reached faster by decoding on than by seeking back.
    std::int64_t key = n;
    // Walks back to the nearest key frame at or before n, where decoding can start.
    while (key > 0 && !m_keyFrames[static_cast<std::size_t>(key)])
        --key;
    // If that key frame is not after the decode position, decoding on reaches n. With the next
    // frame at 10 and key frames at 0 and 12, a target of 11 decodes on, while 14 needs a seek to
    // 12.
    if (n > m_nextFrame && key <= m_nextFrame && m_seekTarget < 0) {
        m_seekTarget = n;
        return true;
    }
    if (!rewind(m_frameTimes[static_cast<std::size_t>(key)]))
        return fail("cannot seek to frame " + std::to_string(n));
    m_seekTarget = n;
    return true;
}

// Returns 1 with a frame in m_frame, 0 at the end, and -1 on a decoder error. It asks for a frame
// before reading, because one packet can yield several frames.
int AvFile::decodeNext()
{
    for (;;) {
        int r = avcodec_receive_frame(m_codec, m_frame);
        if (r == 0)
            return 1;
        if (r == AVERROR_EOF)
            return 0;
        if (r != AVERROR(EAGAIN)) {
            fail("decoding failed: " + errorText(r));
            return -1;
        }
        r = av_read_frame(m_format, m_packet);
        if (r < 0) {
            // Draining has started already and there is nothing left to read.
            if (m_drained)
                return 0;
            // End of the file (or a damaged tail): let the decoder hand out what it holds.
            m_drained = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Packets of other streams are only released.
        if (m_packet->stream_index == m_streamIndex) {
            // A packet the decoder refuses is damaged: it is skipped and decoding goes on
            // with the next one.
            r = avcodec_send_packet(m_codec, m_packet);
            if (r < 0 && r != AVERROR(EAGAIN))
                m_error = "damaged packet skipped: " + errorText(r);
        }
        av_packet_unref(m_packet);
    }
}

std::int64_t AvFile::nextFrame(std::uint8_t* dst, int stride)
{
    if (m_stream != Video || !m_codec)
        return -1;
    for (;;) {
        int r = decodeNext();
        if (r <= 0)
            return -1;
        const std::int64_t ts = m_frame->best_effort_timestamp;
        // A frame without a stamp takes the next index in sequence.
        const std::int64_t index = ts == AV_NOPTS_VALUE ? m_nextFrame : frameIndexOf(ts);
        if (m_seekTarget >= 0) {
            // A stamp past the target means the seek overshot. Decoding restarts from the first
            // frame once; a second overshoot is accepted.
            if (index > m_seekTarget && !m_seekRetried) {
                // The container seeks by decode time and landed past the frame: decode
                // from the first frame instead.
                m_seekRetried = true;
                if (!rewind(m_frameTimes.front()))
                    return -1;
                continue;
            }
            // Frames before the target are decoded and dropped.
            if (index < m_seekTarget)
                continue;
            m_seekTarget = -1;
        }
        m_nextFrame = index + 1;
        // A null dst decodes and advances the position without converting.
        if (dst) {
            // The context is reused while the parameters stay the same. Frames are scaled to the
            // stream's declared size, so dst needs m_height rows of stride bytes, 4 bytes per
            // pixel.
            m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
                                         m_width, m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!m_sws) {
                fail("cannot convert the frames' pixel format");
                return -1;
            }
            std::uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
            int strides[4] = {stride, 0, 0, 0};
            sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        }
        return index;
    }
}

bool AvFile::setOutput(int rate, int channels)
{
    if (m_stream != Audio || !m_codec || rate <= 0 || channels <= 0)
        return false;
    AVChannelLayout in{};
    // A layout with unspecified order is given the default layout for its channel count.
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, m_codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &m_codec->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels);
    // The new resampler starts without the old one's buffered samples.
    swr_free(&m_swr);
    int r = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, rate, &in, m_codec->sample_fmt, m_codec->sample_rate, 0,
                                nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return fail("cannot convert the audio to " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
    }
    m_outRate = rate;
    m_outChannels = channels;
    // A new resampler has to be flushed at the end again.
    m_flushedResampler = false;
    return true;
}

std::int64_t AvFile::outputSampleCount() const
{
    if (m_sourceRate <= 0)
        return 0;
    // 441000 source samples at 44100 Hz give 480000 at 48000 Hz.
    return av_rescale(m_sourceSamples, m_outRate, m_sourceRate);
}

bool AvFile::rewindAudio()
{
    if (m_stream != Audio || !m_codec)
        return false;
    const AVStream* s = m_format->streams[m_streamIndex];
    if (!rewind(s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time))
        return fail("cannot seek to the first sample");
    // Rebuilding the resampler drops the samples it held from before the rewind.
    return setOutput(m_outRate, m_outChannels);
}

// Appends interleaved signed 16-bit samples to out. It returns the sample frames added, 0 at the
// end, and -1 on error.
int AvFile::nextAudio(std::vector<std::uint8_t>& out)
{
    if (m_stream != Audio || !m_swr)
        return -1;
    // One sample frame is one 2-byte sample per channel.
    const std::size_t frameBytes = static_cast<std::size_t>(m_outChannels) * 2;
    for (;;) {
        int r = decodeNext();
        if (r < 0)
            return -1;
        const std::size_t before = out.size();
        // Once the decoder is done, the resampler is flushed once with no input to hand out the
        // samples it delayed.
        if (r == 0) {
            if (m_flushedResampler)
                return 0;
            m_flushedResampler = true;
            const int room = swr_get_out_samples(m_swr, 0);
            if (room <= 0)
                return 0;
            out.resize(before + static_cast<std::size_t>(room) * frameBytes);
            std::uint8_t* dst = out.data() + before;
            const int got = swr_convert(m_swr, &dst, room, nullptr, 0);
            out.resize(before + static_cast<std::size_t>(std::max(got, 0)) * frameBytes);
            return std::max(got, 0);
        }
        // An upper bound on output for this input; the buffer is cut back to the real count after
        // conversion.
        const int room = swr_get_out_samples(m_swr, m_frame->nb_samples);
        if (room <= 0)
            continue;
        out.resize(before + static_cast<std::size_t>(room) * frameBytes);
        std::uint8_t* dst = out.data() + before;
        const int got = swr_convert(m_swr, &dst, room, const_cast<const std::uint8_t**>(m_frame->extended_data),
                                    m_frame->nb_samples);
        if (got < 0) {
            out.resize(before);
            fail("audio conversion failed: " + errorText(got));
            return -1;
        }
        out.resize(before + static_cast<std::size_t>(got) * frameBytes);
        // The resampler may buffer a whole frame and return nothing. The loop then goes on, since
        // 0 is reserved for the end.
        if (got > 0)
            return got;
    }
}

} // namespace av
