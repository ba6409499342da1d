/*
 * Asks a device for the metadata named by a request bit set and writes the answers into media
 * records registered beforehand with addMedia. process sends one site command per requested part
 * and parses each reply into the records or job fields. It clears a part's bit in the result when
 * the device refuses it or the reply cannot be read, and a lost connection stops the job. A final
 * pass per media asks for state and preview. The list of media each device last showed in play is
 * shared by all jobs, keyed by connection and guarded by one mutex.
 */
#include "keyer/comms/KeyerJobMetadata.h"

#include "platform/Win32.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace ax {

namespace {

// The media each device showed in play at its last "show sources" reply, by the device's
// connection key: two devices that play media of the same name must not reset each other's.
std::mutex inPlayMutex;
// A function-local static, so every job sees the same map. Callers must hold inPlayMutex while
// using it.
std::map<String, std::vector<KeyerJobMetadata::MediaKey>>& inPlayLists()
{
    static std::map<String, std::vector<KeyerJobMetadata::MediaKey>> lists;
    return lists;
}

std::vector<String> replyLines(const String& text)
{
    std::vector<String> lines;
    text.tokenize(L"\r\n", lines);
    return lines;
}

// A whole number in the radix; anything else in the field makes the line unusable.
bool number(const String& text, int radix, long long& value)
{
    if (text.empty() || text.size() > 18)
        return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    long long v = std::wcstoll(begin, &end, radix);
    if (errno != 0 || end != begin + text.size())
        return false;
    value = v;
    return true;
}

bool intField(const String& text, int& value)
{
    long long v;
    if (!number(text, 10, v) || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool unsignedField(const String& text, int radix, unsigned int& value)
{
    long long v;
    if (!number(text, radix, v) || v < 0 || v > UINT_MAX)
        return false;
    value = static_cast<unsigned int>(v);
    return true;
}

const unsigned int cuedAndOnAir = KeyerMediaState::Cued | KeyerMediaState::OnAir;

} // namespace

KeyerJobMetadata::KeyerJobMetadata(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

void KeyerJobMetadata::addMedia(const String& folder, const String& name)
{
    m_folders[folder].emplace(name, KeyerMediaInfo(name));
}

KeyerJobMetadata::MediaMap& KeyerJobMetadata::getFolder(const String& folder)
{
    auto it = m_folders.find(folder);
    if (it == m_folders.end())
        throw std::runtime_error("bad folder name");
    return it->second;
}

void KeyerJobMetadata::getFolderNames(std::vector<String>& names) const
{
    for (const auto& f : m_folders)
        names.push_back(f.first);
}

// Returns null for an unknown folder or name. The parsers use this to skip reply lines about media
// that were never registered.
KeyerMediaInfo* KeyerJobMetadata::findMedia(const String& folder, const String& name)
{
    auto f = m_folders.find(folder);
    if (f == m_folders.end())
        return nullptr;
    auto m = f->second.find(name);
    return m == f->second.end() ? nullptr : &m->second;
}

std::vector<KeyerJobMetadata::MediaKey> KeyerJobMetadata::mediaInPlay() const
{
    std::lock_guard<std::mutex> lock(inPlayMutex);
    auto it = inPlayLists().find(connectionKey());
    return it == inPlayLists().end() ? std::vector<MediaKey>() : it->second;
}

// Clears the lists of every connection, not only this job's.
void KeyerJobMetadata::forgetMediaInPlay()
{
    std::lock_guard<std::mutex> lock(inPlayMutex);
    inPlayLists().clear();
}

bool KeyerJobMetadata::slashListForm() const
{
    return m_deviceType == 5 || m_deviceType == 10 || m_deviceType == 11;
}

// Splits a listing line into its leading blank-separated fields, plus the whole path as the last
// field. In slash form the path starts at the slash of the first blank-slash pair. For example, 0
// 1 /media/clip gives folder /media, or media for type 11, and name clip; a path with only one
// slash gives an empty folder. Otherwise the path starts at the opening bracket, the folder keeps
// its brackets and the name follows the closing one.
bool KeyerJobMetadata::splitListLine(const String& line, bool slashForm, std::vector<String>& fields, String& folder,
                                     String& name, size_t* pathStart) const
{
    size_t start;
    if (slashForm) {
        size_t blank = line.find(L" /");
        if (blank == String::npos)
            return false;
        start = blank + 1;
        size_t last = line.rfind(L'/');
        size_t keyStart = m_deviceType == 11 ? start + 1 : start;
        folder = last > keyStart ? line.substr(keyStart, last - keyStart) : String();
        name = line.substr(last + 1);
    } else {
        start = line.find(L'[');
        if (start == String::npos)
            return false;
        size_t close = line.find(L']', start);
        if (close == String::npos)
            return false;
        folder = line.substr(start, close - start + 1);
        name = line.substr(close + 1);
    }
    fields.clear();
    line.substr(0, start).tokenize(L" ", fields);
    fields.push_back(line.substr(start));
    if (pathStart)
        *pathStart = start;
    return true;
}

// The first and last reply lines are skipped, so a reply of two lines or fewer changes nothing. A
// line that cannot be split, or that has fewer fields than the mode needs (4, 2 or 12), ends the
// parse and keeps the lines already applied. A line about unregistered media is skipped.
void KeyerJobMetadata::parseMediaListReply(const String& text, int mode)
{
    std::vector<String> lines = replyLines(text);
    if (lines.size() <= 2)
        return;
    const size_t needed = mode == ModeAll ? 4 : mode == ModePlay ? 2 : 12;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::vector<String> f;
        String folder, name;
        if (!splitListLine(lines[i], slashListForm(), f, folder, name))
            return;
        if (f.size() < needed)
            return;
        // For type 10, names ending in .mov in any letter case are looked up under the suffixed
        // name.
        if (m_deviceType == 10 && name.size() >= 4 && name.substr(name.size() - 4).icompare(L".mov") == 0)
            name += L".__mov_template";
        KeyerMediaInfo* media = findMedia(folder, name);
        if (!media)
            continue;
        KeyerMediaState& state = media->getMediaState();
        // Every field is read before the record changes, so a broken line changes nothing.
        if (mode == ModeAll) {
            unsigned int blocks, word;
            if (!unsignedField(f[2], 10, blocks) || !unsignedField(f[1], 16, word))
                return;
            state.setBlocks(blocks);
            state.state().set(word);
        } else if (mode == ModePlay) {
            // A two-field line names the status in its first field: IN sets OnAir, CUED sets Cued,
            // and anything else sets the word to 0. A three-field line carries the word in hex.
            if (f.size() == 2) {
                unsigned int word = 0;
                if (f[0] == L"IN")
                    word = KeyerMediaState::OnAir;
                else if (f[0] == L"CUED")
                    word = KeyerMediaState::Cued;
                state.state().set(word);
            } else if (f.size() == 3) {
                unsigned int word;
                if (!unsignedField(f[1], 16, word))
                    return;
                state.state().set(word);
            }
        } else {
            // The full listing reads fields 0 to 5 as signed numbers, field 9 as the hex state
            // word and field 10 as the block count. A ? in field 6 keeps the existing text.
            int x, y, f2, f3, f4, f5;
            unsigned int blocks, word;
            if (!intField(f[0], x) || !intField(f[1], y) || !intField(f[2], f2) || !intField(f[3], f3) ||
                !intField(f[4], f4) || !intField(f[5], f5) || !unsignedField(f[10], 10, blocks) ||
                !unsignedField(f[9], 16, word))
                return;
            state.setPosition(x, y);
            state.setBlocks(blocks);
            state.setListFields(f2, f3, f4, f5);
            if (f[6] != L"?")
                state.setText(f[6]);
            state.state().set(word);
        }
        state.setPresent(true);
    }
}

int KeyerJobMetadata::parseMediaList(const String& command, int mode)
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return -1;
    net::Ftp::Reply reply;
    int r = proxy->siteCommand(command, reply, m_channel);
    if (r != 0)
        return r;
    parseMediaListReply(reply.getText(), mode);
    return 0;
}

// Walks every line but the last. A line of five characters or fewer, or one with no space from
// index 5 on, fails the whole reply, while a line with no path ends the parse as a success. The
// face runs from index 5 to the blank before the path: in slash form, xxxx Arial Bold /f/a.ttf has
// its path at 16, so the face is the ten characters Arial Bold. Skipping pathStart below 6 avoids
// an empty or negative length.
bool KeyerJobMetadata::parseFontReply(const String& text)
{
    std::vector<String> lines = replyLines(text);
    const bool slashForm = m_deviceType == 10 || m_deviceType == 11;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const String& line = lines[i];
        if (line.size() <= 5 || line.find(L' ', 5) == String::npos)
            return false;
        std::vector<String> fields;
        String folder, name;
        size_t pathStart = 0;
        if (!splitListLine(line, slashForm, fields, folder, name, &pathStart))
            return true;
        if (pathStart < 6)
            continue;
        String face = line.substr(5, pathStart - 1 - 5);
        if (KeyerMediaInfo* media = findMedia(folder, name))
            media->setText(face);
    }
    return true;
}

// Keeps reply rows of exactly six comma-separated fields whose sixth field holds a slash, and
// parses them before taking the lock. The folder is the text from the first slash to the last and
// the name is what follows, so /media/clip gives /media and clip.
void KeyerJobMetadata::parseSourcesReply(const String& text)
{
    std::vector<String> lines = replyLines(text);
    std::vector<std::vector<String>> rows;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::vector<String> f;
        if (lines[i].tokenize(L",", f) == 6 && f[5].find(L'/') != String::npos)
            rows.push_back(f);
    }
    const String device = connectionKey();
    std::lock_guard<std::mutex> lock(inPlayMutex);
    std::vector<MediaKey>& inPlay = inPlayLists()[device];
    std::vector<MediaKey> previous;
    // The previous list is taken out so that each media still in play can be struck from it. What
    // remains afterwards was in play last time but is absent now.
    previous.swap(inPlay);
    for (const std::vector<String>& f : rows) {
        size_t first = f[5].find(L'/');
        size_t last = f[5].rfind(L'/');
        String folder = f[5].substr(first, last - first);
        String name = f[5].substr(last + 1);
        KeyerMediaInfo* media = findMedia(folder, name);
        if (!media)
            continue;
        // PLAY, CUE and CUEING each set their own state word. Any other status gives 1, which is
        // not recorded as in play.
        unsigned int word = 1;
        if (f[2] == L"PLAY")
            word = 11;
        else if (f[2] == L"CUE")
            word = 3;
        else if (f[2] == L"CUEING")
            word = 17;
        if (word != 1) {
            MediaKey key(folder, name);
            inPlay.push_back(key);
            for (auto it = previous.begin(); it != previous.end();)
                it = *it == key ? previous.erase(it) : it + 1;
        }
        KeyerMediaState& state = media->getMediaState();
        state.state().set(word);
        // The source number is the text before the first colon of field 1. Without a colon, or
        // with a non-number there, the source is cleared.
        size_t colon = f[1].find(L':');
        int source = 0;
        if (colon != String::npos && intField(f[1].substr(0, colon), source))
            state.setSource(true, source);
        else
            state.setSource(false, 0);
        state.setPresent(true);
    }
    // Media that dropped out of play are reset to word 1 with no source, so an old play state does
    // not stay on this connection's records.
    for (const MediaKey& key : previous) {
        if (KeyerMediaInfo* media = findMedia(key.first, key.second)) {
            KeyerMediaState& state = media->getMediaState();
            state.state().set(1);
            state.setSource(false, 0);
            state.setPresent(true);
        }
    }
}

// Only an eight-token reply is read, taking free blocks from token 2, unlocked from token 4 and
// total from token 6. A reply of another length leaves the cache figures as they were and still
// returns true, while an unreadable number returns false.
bool KeyerJobMetadata::parseCacheReply(const String& text)
{
    std::vector<String> f;
    text.tokenize(L" ", f);
    if (f.size() != 8)
        return true;
    unsigned int unlocked, freeBlocks, total;
    if (!unsignedField(f[4], 10, unlocked) || !unsignedField(f[2], 10, freeBlocks) ||
        !unsignedField(f[6], 10, total))
        return false;
    m_cache.set(unlocked, freeBlocks, total);
    return true;
}

// Only -1 fails the job, with NoConnection. A 1 is left to the caller, which clears that part's
// result bit.
bool KeyerJobMetadata::failed(int r)
{
    if (r != -1)
        return false;
    setResult(NoConnection, true);
    return true;
}

// The channel is always checked; folder and media names are checked only when a per-media pass
// will send them in commands.
bool KeyerJobMetadata::commandTextsClean()
{
    if (!checkCommandText(m_channel, L"channel"))
        return false;
    if (!(m_request.get() & (MediaState | Preview | MediaPass)))
        return true;
    for (const auto& folder : m_folders) {
        if (!checkCommandText(folder.first, L"folder"))
            return false;
        for (const auto& media : folder.second)
            if (!checkCommandText(media.first, L"media name"))
                return false;
    }
    return true;
}

// The total is the number of registered media. On FTP each folder is entered from the root, and a
// folder that cannot be entered is skipped without counting its media as done. An abort returns
// true so that process can report it; only a lost connection returns false.
bool KeyerJobMetadata::mediaPass()
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return !failed(-1);
    const bool ftp = proxy->getKind() == net::FtpProxyObject::KindFtp;
    const unsigned int request = m_request.get();
    std::uint64_t total = 0;
    for (const auto& f : m_folders)
        total += f.second.size();
    m_status.setTotal(total);
    m_status.setDone(0);
    for (auto& folder : m_folders) {
        if (isAborted())
            return true;
        if (ftp && (changeToRoot() != 0 || !proxy->ftp() || proxy->ftp()->changeDirectory(folder.first) != 0))
            continue;
        for (auto& entry : folder.second) {
            m_status.setDone(m_status.getDone() + 1);
            notifyEvent(KeyerJobListener::StatusChanged);
            if (isAborted())
                return true;
            KeyerMediaState& state = entry.second.getMediaState();
            if (request & MediaState) {
                net::Ftp::Reply reply;
                // The command word is upper case on FTP and lower case otherwise. A 201 reply, or
                // one that is not positive, leaves the record unchanged.
                int r = proxy->siteCommand((ftp ? L"STATE " : L"state ") + entry.first, reply, m_channel);
                if (failed(r))
                    return false;
                if (r == 0 && reply.isPositive() && reply.getCode() != L"201") {
                    std::vector<String> f;
                    reply.getText().tokenize(L" ", f);
                    size_t colon = f.size() > 1 ? f[1].find(L':') : String::npos;
                    if (colon != String::npos && colon + 1 < f[1].size()) {
                        // The digit after the colon in the second token picks the change: 2 adds
                        // Cued, 3 adds OnAir, and 4 clears both. Any other digit leaves the bits
                        // as they are but still marks the media present.
                        wchar_t c = f[1][colon + 1];
                        if (c == L'2')
                            state.state().setBits(KeyerMediaState::Cued);
                        else if (c == L'3')
                            state.state().setBits(KeyerMediaState::OnAir);
                        else if (c == L'4')
                            state.state().clearBits(cuedAndOnAir);
                        state.setPresent(true);
                    }
                }
                if (isAborted())
                    return true;
            }
            if ((request & Preview) && m_preview && proxy->ftp()) {
                net::FtpInputStream* stream = proxy->openInputStream(L"PrVw" + entry.first);
                if (stream) {
                    try {
                        m_preview(this, state, *stream);
                    } catch (...) {
                        delete stream;
                        throw;
                    }
                    stream->close();
                    delete stream;
                }
            }
        }
    }
    return true;
}

int KeyerJobMetadata::process()
{
    const unsigned int request = m_request.get();
    // The result starts as the whole request. Each part below removes its bit when it is refused
    // or unreadable, so callers can tell which answers hold.
    m_result.set(request);
    m_status.setDone(0);
    m_status.setTotal(0);
    m_status.setStatusText(L"Retrieving metadata...");
    notifyEvent(KeyerJobListener::StatusChanged);
    if (!commandTextsClean())
        return 0;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    net::Ftp::Reply reply;

    if (request & Bypass) {
        int r = proxy->siteCommand(L"bypass", reply, m_channel);
        if (failed(r))
            return 0;
        if (r == 1) {
            m_result.clearBits(Bypass);
        } else {
            const String& t = reply.getText();
            // not active is tested first because it contains active. A reply with not active gives
            // 1, one with only active gives 2, and neither gives 0.
            m_bypassState = t.find(L"not active") != String::npos ? 1 : t.find(L"active") != String::npos ? 2 : 0;
        }
    }
    if (request & Cache) {
        int r = proxy->siteCommand(L"cache_info", reply, String());
        if (failed(r))
            return 0;
        if (r == 1 || !reply.isPositive() || !parseCacheReply(reply.getText()))
            m_result.clearBits(Cache);
    }
    if (request & MediaLists) {
        if (request & ListAll) {
            int r = parseMediaList(L"media_ls -a", ModeAll);
            if (failed(r))
                return 0;
            if (r == 1)
                m_result.clearBits(MediaLists);
        }
        if (request & ListPlay) {
            bool skip = false;
            if (proxy->getKind() == net::FtpProxyObject::KindFtp) {
                int r = proxy->siteCommand(L"PROD_INFO", reply, String());
                if (failed(r))
                    return 0;
                const String& t = reply.getText();
                size_t at = t.find(L"INFO:");
                // The product name is the text after INFO: minus the reply's final character,
                // compared without regard to case.
                if (r == 0 && at != String::npos && at + 5 < t.size() &&
                    t.substr(at + 5, t.size() - at - 6).icompare(L"GTAK") == 0) {
                    // This product has no play list; asking would only be refused.
                    m_result.clearBits(ListPlay);
                    skip = true;
                }
            }
            if (!skip) {
                int r = parseMediaList(L"media_ls -p", ModePlay);
                if (failed(r))
                    return 0;
                if (r == 1)
                    m_result.clearBits(MediaLists);
            }
        }
        // The plain or long listing always runs when MediaLists is requested, after the optional
        // all and play listings, and any refusal clears MediaLists.
        int r = parseMediaList((request & LongList) ? L"media_ls -l" : L"media_ls", ModeFull);
        if (failed(r))
            return 0;
        if (r == 1)
            m_result.clearBits(MediaLists);
    }
    if (request & Fonts) {
        int r = proxy->siteCommand(L"font_ls -f", reply, String());
        if (failed(r))
            return 0;
        if (r == 1 || !parseFontReply(reply.getText()))
            m_result.clearBits(Fonts);
    }
    if (request & VideoStandard) {
        int r = proxy->siteCommand(L"vid_std", reply, String());
        if (failed(r))
            return 0;
        std::vector<String> f;
        if (r == 1 || !reply.isPositive()) {
            m_result.clearBits(VideoStandard);
        } else if (reply.getText().tokenize(L" ", f) > 1) {
            const String& t = reply.getText();
            m_videoStandard = t.substr(t.find(L' ') + 1);
        }
    }
    if (request & Sources) {
        int r = proxy->siteCommand(L"show sources", reply, String());
        if (failed(r))
            return 0;
        if (r == 0 && reply.isPositive())
            parseSourcesReply(reply.getText());
        else
            m_result.clearBits(Sources);
    }
    if (request & (MediaState | Preview | MediaPass)) {
        if (!mediaPass())
            return 0;
    }
    // An abort during the media pass is reported here, after the parts already gathered.
    if (isAborted())
        return setResult(Aborted, false);
    return 1;
}

} // namespace ax
