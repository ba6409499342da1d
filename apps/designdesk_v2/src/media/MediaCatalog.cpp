/*
 * A catalogue holds the media items of one source, one image or sound per frame, and converts them
 * to and from catalogue XML. toXml writes the catalogue attributes and only the items that differ
 * from the defaults, except for image sequences, where every image names its file. fromXml reads
 * them back, gives each item the catalogue's file and crop where none was given, and regenerates
 * skipped frames up to imageCount. Items are deleted only when the catalogue owns them, and fail
 * both stores and logs each error.
 */
#include "media/MediaCatalog.h"

#include "media/ReplacingFile.h"
#include "media/XmlText.h"

#include <libxml/xmlwriter.h>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace media {

namespace {

rlog::RLogChannel* catalogLog = RLOG_CHANNEL("debug/media/catalog");

// The factory form names the factory for a kind instead of its number; kinds with no name here get
// no attribute.
const char* factoryName(int type)
{
    switch (type) {
    case MediaCatalog::DirectShowVideo:
        return "directShowFactory";
    case MediaCatalog::StillImage:
    case MediaCatalog::ImageSequence:
        return "imageFactory";
    case MediaCatalog::VlgLogo:
        return "4";
    case MediaCatalog::QuicktimeVideo:
    case MediaCatalog::QuicktimeSound:
        return "quicktimeFactory";
    case MediaCatalog::ClockHands:
        return "clockHandFactory";
    case MediaCatalog::DirectShowSound:
        return "directShowAudioFactory";
    default:
        return nullptr;
    }
}

// Only these kinds write the catalogue's source and key; sequences and sounds name their files per
// item.
bool writesSourceAttribute(int type)
{
    switch (type) {
    case MediaCatalog::DirectShowVideo:
    case MediaCatalog::StillImage:
    case MediaCatalog::VlgLogo:
    case MediaCatalog::QuicktimeVideo:
    case MediaCatalog::ClockHands:
    case MediaCatalog::VlgClockHand:
        return true;
    default:
        return false;
    }
}

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

class Writer {
public:
    // A failed buffer allocation leaves the writer null, which ok() reports.
    Writer()
        : m_buffer(xmlBufferCreate())
        , m_writer(m_buffer ? xmlNewTextWriterMemory(m_buffer, 0) : nullptr)
    {
    }
    ~Writer()
    {
        if (m_writer)
            xmlFreeTextWriter(m_writer);
        if (m_buffer)
            xmlBufferFree(m_buffer);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // ok() stays false once any libxml2 call has returned a negative code, so a caller can write
    // the whole document and check once.
    bool ok() const { return m_writer && m_ok; }
    void start(const char* name) { check(xmlTextWriterStartElement(m_writer, X(name))); }
    void end() { check(xmlTextWriterEndElement(m_writer)); }
    void attr(const char* name, const std::string& value)
    {
        check(xmlTextWriterWriteAttribute(m_writer, X(name), X(value.c_str())));
    }
    void attr(const char* name, std::int32_t value) { attr(name, std::to_string(value)); }
    void startDocument() { check(xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr)); }
    // Ends the document and hands over its text.
    bool finish(std::string& out)
    {
        check(xmlTextWriterEndDocument(m_writer));
        // The writer is freed before the buffer is read, so everything it still holds is flushed
        // into the buffer first.
        xmlFreeTextWriter(m_writer);
        m_writer = nullptr;
        if (!m_ok)
            return false;
        out.assign(reinterpret_cast<const char*>(xmlBufferContent(m_buffer)), xmlBufferLength(m_buffer));
        return true;
    }

private:
    void check(int rc)
    {
        if (rc < 0)
            m_ok = false;
    }

    xmlBuffer* m_buffer;
    xmlTextWriter* m_writer;
    bool m_ok = true;
};

// Reads exactly four numbers separated by single spaces. Example: '10 20 300 200' gives Rect(10,
// 20, 300, 200). '1 2 3' and '1 2 3 4 ' are refused, because each of the first three numbers needs
// a space after it and the last must have none.
bool parseRect(const std::string& text, Rect& out)
{
    std::int32_t values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t space = text.find(' ', start);
        if ((i < 3) != (space != std::string::npos))
            return false;
        if (!xml::parseInt(text.substr(start, i < 3 ? space - start : std::string::npos), values[i]))
            return false;
        start = space + 1;
    }
    out = Rect(values[0], values[1], values[2], values[3]);
    return true;
}

std::string elementName(xmlTextReader* reader)
{
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    return name ? reinterpret_cast<const char*>(name) : "";
}

} // namespace

MediaCatalog::MediaCatalog(int type, bool ownsItems)
    : m_ownsItems(ownsItems)
    , m_type(type)
{
}

// The catalogue starts empty and not owning; fromXml takes ownership once its text opens as XML.
MediaCatalog::MediaCatalog(const std::string& xml)
    : m_ownsItems(false)
    , m_type(0)
{
    fromXml(xml);
}

MediaCatalog::~MediaCatalog()
{
    clear();
}

MediaObject* MediaCatalog::getItem(std::int32_t i) const
{
    if (i < 0 || i >= getCount())
        return nullptr;
    return m_items[i];
}

void MediaCatalog::addItem(MediaObject* item)
{
    if (item)
        m_items.push_back(item);
}

void MediaCatalog::clear()
{
    // Items are deleted only when owned; either way the list is emptied.
    if (m_ownsItems) {
        for (MediaObject* item : m_items)
            delete item;
    }
    m_items.clear();
}

std::int32_t MediaCatalog::getFiles(MediaFileList& out) const
{
    // Appends to out without clearing it. The return value is this catalogue's item count, not the
    // size of out.
    for (const MediaObject* item : m_items)
        out.push_back(item->getFiles());
    return getCount();
}

void MediaCatalog::setRescale(std::int32_t width, std::int32_t height, std::int32_t filter)
{
    m_rescaleWidth = width;
    m_rescaleHeight = height;
    m_rescaleFilter = filter;
}

bool MediaCatalog::toXml(std::string* out, bool factoryForm) const
{
    if (!out)
        return false;
    Writer w;
    w.startDocument();
    w.start("catalog");
    // In factory form the kind is written as a factory name instead of a number. fromXml requires
    // the numeric type, so text written this way does not read back through it.
    if (factoryForm) {
        if (const char* factory = factoryName(m_type))
            w.attr("factory", std::string(factory));
    } else {
        w.attr("type", m_type);
    }
    w.attr("width", m_width);
    w.attr("height", m_height);
    w.attr("rescaleFilter", m_rescaleFilter);
    w.attr("rescaleWidth", m_rescaleWidth);
    w.attr("rescaleHeight", m_rescaleHeight);
    // imageCount is written only when there are items; on reading, it lets fillUp restore the
    // items skipped below.
    if (!m_items.empty())
        w.attr("imageCount", getCount());
    if (writesSourceAttribute(m_type)) {
        // The source comes from the first item, or from the catalogue's own source and key when
        // there are no items. An empty catalogue without a source writes neither attribute.
        const MediaFileName files = m_items.empty() ? MediaFileName(m_source, m_key) : m_items.front()->getFiles();
        if (!m_items.empty() || !files.source.empty()) {
            w.attr("source", ax::toUtf8(files.source));
            if (!files.key.empty())
                w.attr("key", ax::toUtf8(files.key));
        }
    }

    const Rect fullCrop(0, 0, m_width, m_height);
    for (const MediaObject* item : m_items) {
        if (item->getKind() == MediaObject::Image) {
            const auto* image = static_cast<const MediaImage*>(item);
            const bool sizeDiffers = image->getWidth() != m_width || image->getHeight() != m_height;
            const bool cropDiffers = image->getCrop() != fullCrop;
            // An image with the catalogue's size and a full crop is skipped, since fromXml
            // recreates it from imageCount. Image sequences keep every image because each one
            // names its own file.
            if (!sizeDiffers && !cropDiffers && m_type != ImageSequence)
                continue;
            w.start("image");
            w.attr("pos", image->getFrameNumber());
            if (sizeDiffers) {
                w.attr("width", image->getWidth());
                w.attr("height", image->getHeight());
            }
            if (m_type == ImageSequence) {
                w.start("filename");
                w.attr("source", ax::toUtf8(image->getFiles().source));
                if (!image->getFiles().key.empty())
                    w.attr("key", ax::toUtf8(image->getFiles().key));
                w.end();
            }
            if (cropDiffers) {
                const Rect& c = image->getCrop();
                w.start("crop");
                w.attr("rect", std::to_string(c.x) + ' ' + std::to_string(c.y) + ' ' + std::to_string(c.width) + ' ' +
                                   std::to_string(c.height));
                w.end();
            }
            w.end();
        } else {
            // Every non-image item is written as a sound with its filename, which fromXml needs in
            // order to accept the sound.
            w.start("sound");
            w.attr("pos", item->getFrameNumber());
            w.start("filename");
            w.attr("source", ax::toUtf8(item->getFiles().source));
            w.end();
            w.end();
        }
    }
    w.end();
    return w.finish(*out);
}

bool MediaCatalog::fail(const std::string& message)
{
    m_error = message;
    rLog(catalogLog, "catalog refused: %s", message.c_str());
    return false;
}

MediaImage* MediaCatalog::generatedImage(std::int32_t frame) const
{
    // Generated images take the catalogue's source, key, size and a full crop, matching what toXml
    // leaves out.
    auto* image = new MediaImage(MediaFileName(m_source, m_key));
    image->setFrameNumber(frame);
    image->setWidth(m_width);
    image->setHeight(m_height);
    image->setCrop(Rect(0, 0, m_width, m_height));
    return image;
}

// Walks the items in stored order, inserting generated images for the frame numbers they skip,
// then pads up to count. Items must come in rising frame order. Example: items at frames 1 and 4
// with count 6 give generated 0, item 1, generated 2 and 3, item 4, generated 5.
void MediaCatalog::fillUp(std::int32_t count)
{
    std::vector<MediaObject*> filled;
    // Room is reserved for the larger of count and the item count, since items past count are
    // kept.
    filled.reserve(static_cast<std::size_t>(count) > m_items.size() ? count : m_items.size());
    std::int32_t next = 0;
    for (MediaObject* item : m_items) {
        const std::int32_t k = item->getFrameNumber();
        for (; next < k; ++next)
            filled.push_back(generatedImage(next));
        filled.push_back(item);
        next = k + 1;
    }
    for (; next < count; ++next)
        filled.push_back(generatedImage(next));
    m_items.swap(filled);
}

bool MediaCatalog::fromXml(const std::string& text)
{
    m_error.clear();
    if (text.empty())
        return fail("empty catalog text");
    std::string parseError;
    xml::Reader reader = xml::openMemory(text, &parseError);
    if (!reader)
        return fail("cannot read the catalog text");
    // Old items are cleared only after the text has opened, so an empty or unreadable text leaves
    // the catalogue as it was.
    clear();
    // Everything read from here on was made by this catalogue.
    m_ownsItems = true;
    m_source.clear();
    m_key.clear();
    // -1 means no imageCount was given, so no frames are filled up at the end.
    m_imageCount = -1;

    xmlTextReader* r = reader.get();
    MediaObject* current = nullptr;
    bool currentFailed = false;
    bool hasFilename = false;
    bool hasCrop = false;
    bool ended = false;

    // Stores the item under way, giving it the catalogue's file and a full crop where its XML gave
    // none, or deletes it if it failed. Either way current is reset, so the Pending guard does not
    // free it a second time.
    auto finishItem = [&]() {
        if (!current)
            return;
        if (currentFailed) {
            rLog(catalogLog, "item %d skipped", current->getFrameNumber());
            delete current;
        } else {
            if (current->getKind() == MediaObject::Image) {
                auto* image = static_cast<MediaImage*>(current);
                if (!hasFilename)
                    image->setFiles(MediaFileName(m_source, m_key));
                if (!hasCrop)
                    image->setCrop(Rect(0, 0, m_width, m_height));
            }
            m_items.push_back(current);
        }
        current = nullptr;
    };
    // Frees an item under way when reading stops early.
    struct Pending {
        MediaObject*& item;
        ~Pending() { delete item; }
    } pending{current};

    int rc;
    // Reading stops at the end of the catalogue element; anything after it is not read.
    while (!ended && (rc = xmlTextReaderRead(r)) == 1) {
        const int nodeType = xmlTextReaderNodeType(r);
        const std::string name = elementName(r);
        if (nodeType == XML_READER_TYPE_ELEMENT) {
            const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
            if (name == "catalog") {
                static const char* const required[] = {"type", "width", "height", "rescaleFilter", "rescaleWidth",
                                                       "rescaleHeight"};
                std::int32_t values[6];
                for (int i = 0; i < 6; ++i) {
                    int status = 0;
                    // The status tells a missing attribute (1) from one that is not a number;
                    // either refuses the whole catalogue.
                    if (!xml::intAttribute(r, required[i], values[i], &status)) {
                        return fail(std::string(status == 1 ? "missing attribute '" : "attribute is not a number: '") +
                                    required[i] + "' of <catalog>");
                    }
                }
                m_type = values[0];
                m_width = values[1];
                m_height = values[2];
                m_rescaleFilter = values[3];
                m_rescaleWidth = values[4];
                m_rescaleHeight = values[5];
                std::string value;
                if (xml::attribute(r, "source", value))
                    m_source = ax::fromUtf8(value);
                if (xml::attribute(r, "key", value))
                    m_key = ax::fromUtf8(value);
                int status = 0;
                std::int32_t count = -1;
                // imageCount is optional; only a value that is present but not a number is an
                // error.
                if (!xml::intAttribute(r, "imageCount", count, &status) && status == 2)
                    return fail("attribute is not a number: 'imageCount' of <catalog>");
                // The accepted range is -1 to kMaxImages inclusive, while pos must stay below
                // kMaxImages.
                if (count < -1 || count > kMaxImages)
                    return fail("imageCount " + std::to_string(count) + " out of range");
                m_imageCount = count;
                // A self-closing catalogue element has no end element, so reading ends here.
                if (empty)
                    ended = true;
            } else if (name == "image" || name == "sound") {
                // A new item element finishes the previous one, in case it was left open.
                finishItem();
                std::int32_t pos = 0;
                int status = 0;
                if (!xml::intAttribute(r, "pos", pos, &status))
                    return fail(std::string(status == 1 ? "missing" : "bad") + " attribute 'pos' of <" + name + ">");
                if (pos < 0 || pos >= kMaxImages)
                    return fail("pos " + std::to_string(pos) + " of <" + name + "> out of range");
                currentFailed = false;
                hasFilename = false;
                hasCrop = false;
                if (name == "image") {
                    auto* image = new MediaImage;
                    std::int32_t width = m_width;
                    std::int32_t height = m_height;
                    // Width and height are optional; the catalogue's size read earlier is the
                    // starting value.
                    xml::intAttribute(r, "width", width);
                    xml::intAttribute(r, "height", height);
                    image->setWidth(width);
                    image->setHeight(height);
                    current = image;
                } else {
                    current = new MediaSound;
                    // A sound names its file; one without a filename element fails.
                    currentFailed = true;
                }
                current->setFrameNumber(pos);
                // A self-closing item has no end element, so it is finished at once.
                if (empty)
                    finishItem();
            } else if (name == "filename" && current) {
                std::string source;
                if (!xml::attribute(r, "source", source)) {
                    rLog(catalogLog, "filename without source");
                    currentFailed = true;
                } else {
                    std::string key;
                    xml::attribute(r, "key", key);
                    hasFilename = true;
                    // A sound takes only the source, and a filename with a source clears the
                    // failure every sound starts with.
                    if (current->getKind() == MediaObject::Sound) {
                        currentFailed = false;
                        current->setFiles(MediaFileName(ax::fromUtf8(source)));
                    } else if (!source.empty()) {
                        current->setFiles(MediaFileName(ax::fromUtf8(source), ax::fromUtf8(key)));
                    }
                }
            } else if (name == "crop" && current && current->getKind() == MediaObject::Image) {
                std::string rect;
                Rect crop;
                // A crop that is missing or is not four numbers drops the whole item, not just its
                // crop.
                if (!xml::attribute(r, "rect", rect) || !parseRect(rect, crop)) {
                    rLog(catalogLog, "crop without a valid rect");
                    currentFailed = true;
                } else {
                    hasCrop = true;
                    static_cast<MediaImage*>(current)->setCrop(crop);
                }
            }
        } else if (nodeType == XML_READER_TYPE_END_ELEMENT) {
            // End elements of filename and crop are ignored; only the ends of items and of the
            // catalogue matter.
            if (name == "image" || name == "sound")
                finishItem();
            else if (name == "catalog")
                ended = true;
        }
    }
    // Reaching here without the catalogue's end means the reader stopped early, either at a parse
    // error or at the end of a document without a closed catalogue. Items read so far stay in the
    // catalogue.
    if (!ended) {
        if (!parseError.empty())
            return fail("malformed catalog XML: " + parseError);
        return fail("the catalog element is missing or not closed");
    }
    // Frames are filled only after all items are read, so fillUp sees the complete list.
    if (m_imageCount >= 0)
        fillUp(m_imageCount);
    return true;
}

bool MediaCatalog::save(const ax::String& fileName, bool factoryForm)
{
    std::string text;
    if (!toXml(&text, factoryForm))
        return fail("cannot write the catalog XML");
    std::string error;
    // ReplacingFile's error text becomes the catalogue error.
    if (!ReplacingFile::write(ax::toUtf8(fileName), text, &error))
        return fail(error);
    return true;
}

bool MediaCatalog::load(const ax::String& fileName)
{
    const std::string name = ax::toUtf8(fileName);
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return fail("cannot open catalog '" + name + "'");
    std::ostringstream content;
    // The whole file is read into memory, because fromXml parses a single string.
    content << in.rdbuf();
    if (in.bad())
        return fail("cannot read catalog '" + name + "'");
    if (!fromXml(content.str())) {
        // The file name is put in front of fromXml's message.
        m_error = "catalog '" + name + "': " + m_error;
        return false;
    }
    return true;
}

MediaCatalog* createCatalogFromXml(const std::string& xml)
{
    // The catalogue is returned even when its text fails to read; its stored error then says why.
    return new MediaCatalog(xml);
}

} // namespace media
