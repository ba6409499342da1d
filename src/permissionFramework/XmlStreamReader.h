#pragma once
// Forward-only XML reading on libxml2's text reader, for the store's own files.
//
// Files are opened without network access, without loading an external DTD and without
// substituting entities, so a crafted file cannot make the parser fetch anything or
// expand text beyond what it holds. Parser errors and warnings are not printed; a
// document that turns out malformed makes read() return false and failed() true.

#include <functional>
#include <memory>
#include <string>

typedef struct _xmlTextReader xmlTextReader;

namespace ax {

class XmlStreamReader {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<XmlStreamReader> openFile(const std::string& path);
    // Reads from memory that must outlive the reader; encoding as declared in the text.
    static std::unique_ptr<XmlStreamReader> openMemory(const char* data, size_t size,
                                                       const std::string& url);
    ~XmlStreamReader();
    XmlStreamReader(const XmlStreamReader&) = delete;
    XmlStreamReader& operator=(const XmlStreamReader&) = delete;

    // Moves to the first node and checks that the document declares (or defaults to)
    // XML version "1.0". False for an empty, malformed or other-version document.
    bool start();

    // The next node; false at the end of the document or on a parse error.
    bool read();
    bool failed() const { return m_failed; }

    bool isStartElement() const;
    bool isEndElement() const;
    bool isEmptyElement() const;
    bool isStart(const char* name) const;
    int depth() const;
    std::string name() const;

    // The text of the current element (its direct text and CDATA children), leaving the
    // reader on the element's end tag. "" for an empty element. Text inside child elements
    // is not taken. Sets failed() when the document ends inside the element.
    std::string readText();

    // Calls fn for every child element (depth + 1) of the current start element, in
    // document order, and leaves the reader on the element's end tag. fn may read the child
    // (readText, forEachChild) or leave it; once fn returns false the remaining children
    // are passed over. False when the document ends early or is malformed.
    bool forEachChild(const std::function<bool(const std::string& child)>& fn);

private:
    explicit XmlStreamReader(xmlTextReader* reader);

    xmlTextReader* m_reader;
    bool m_failed = false;
};

} // namespace ax
