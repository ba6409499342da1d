#pragma once
// Asks a device about its own state and about media the caller already knows: bypass, cache
// use, media lists with play and cache state, fonts, video standard, what the sources play,
// per-media state and preview images. It changes nothing on the device. The result word
// starts as the request and loses the bit of every query the device refuses or answers in
// an unusable way, so the caller learns what the device supports.

#include "keyer/comms/KeyerJob.h"
#include "keyer/comms/KeyerMediaInfo.h"

#include <istream>
#include <map>
#include <utility>
#include <vector>

namespace ax {

class KeyerJobMetadata : public KeyerJob {
public:
    enum Request : unsigned int {
        Bypass = 0x1,
        Cache = 0x2,
        MediaState = 0x4,
        MediaLists = 0x8,
        LongList = 0x10,
        ListAll = 0x20,
        ListPlay = 0x40,
        Preview = 0x80,
        MediaPass = 0x100,
        Fonts = 0x200,
        VideoStandard = 0x400,
        Sources = 0x800,
    };
    enum ListMode { ModeAll = 0, ModePlay = 1, ModeFull = 2 };

    using MediaMap = std::map<String, KeyerMediaInfo>;
    using FolderMap = std::map<String, MediaMap>;
    // Receives the preview image of one media; its result is not used.
    using PreviewCallback = bool (*)(KeyerJobMetadata* job, KeyerMediaState& state, std::istream& stream);
    // (folder key, media name)
    using MediaKey = std::pair<String, String>;

    KeyerJobMetadata(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);

    UnaryStateT<unsigned int>& getRequest() { return m_request; }
    UnaryStateT<unsigned int>& getResult() { return m_result; }
    int getBypassState() const { return m_bypassState; }
    const KeyerCacheInfo& getCacheInfo() const { return m_cache; }
    const String& getVideoStandard() const { return m_videoStandard; }
    void addMedia(const String& folder, const String& name);
    // Throws std::runtime_error "bad folder name" for an unknown folder key.
    MediaMap& getFolder(const String& folder);
    void getFolderNames(std::vector<String>& names) const;
    void setPreviewCallback(PreviewCallback callback) { m_preview = callback; }
    int process() override;
    // Sends the list command and updates the records from its reply; the command's answer.
    int parseMediaList(const String& command, int mode);

    // The reply parsers, each on one reply text.
    void parseMediaListReply(const String& text, int mode);
    // False when the reply is not a font list (the request bit is to be cleared).
    bool parseFontReply(const String& text);
    void parseSourcesReply(const String& text);
    // False when the reply does not hold the three cache figures.
    bool parseCacheReply(const String& text);

    // The media the device showed playing, cued or cueing at its last "show sources" reply.
    std::vector<MediaKey> mediaInPlay() const;
    static void forgetMediaInPlay();

private:
    KeyerMediaInfo* findMedia(const String& folder, const String& name);
    // Splits a list line into its fields (the path part last) and its folder key and name.
    bool splitListLine(const String& line, bool slashForm, std::vector<String>& fields, String& folder,
                       String& name, size_t* pathStart = nullptr) const;
    bool slashListForm() const;
    bool mediaPass();
    bool failed(int r);
    bool commandTextsClean();

    UnaryStateT<unsigned int> m_request;
    UnaryStateT<unsigned int> m_result;
    int m_bypassState = 0;
    FolderMap m_folders;
    KeyerCacheInfo m_cache;
    PreviewCallback m_preview = nullptr;
    String m_videoStandard;
};

} // namespace ax
