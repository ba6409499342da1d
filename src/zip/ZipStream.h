#pragma once
// One member of a ZIP archive read as a std::istream (file packages read their files
// through it). Read-only, forwards, with a put-back of up to 4 characters.
//
// A member that cannot be inflated, or whose bytes do not match their checksum when its
// end is reached, puts the stream into the bad state rather than ending it quietly.

#include <istream>
#include <streambuf>

class gzstreambuf : public std::basic_streambuf<char> {
public:
    gzstreambuf();
    ~gzstreambuf() override;
    gzstreambuf(const gzstreambuf&) = delete;
    gzstreambuf& operator=(const gzstreambuf&) = delete;

    // Opens the member (name compared with letter case) for reading. Null when already
    // open, when the mode is not plain input, or when the archive or member cannot be
    // opened; this otherwise.
    gzstreambuf* open(const char* archive, const char* member, std::ios_base::openmode mode);
    // Closes the member and the archive; null when nothing was open.
    gzstreambuf* close();
    bool is_open() const { return m_opened; }

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;
    int sync() override;

private:
    static constexpr int kPutBack = 4;
    static constexpr int kBufferSize = 303;

    void* m_archive = nullptr; // unzFile
    char m_buffer[kBufferSize];
    bool m_opened = false;
    bool m_memberOpen = false;
    std::ios_base::openmode m_mode {};
};

class gzstreambase : virtual public std::ios {
public:
    gzstreambase();
    gzstreambase(const char* archive, const char* member, std::ios_base::openmode mode);
    ~gzstreambase() override;

    void open(const char* archive, const char* member, std::ios_base::openmode mode);
    void close();
    gzstreambuf* rdbuf() { return &m_buf; }

protected:
    gzstreambuf m_buf;
};

class igzstream : public gzstreambase, public std::istream {
public:
    igzstream();
    igzstream(const char* archive, const char* member, std::ios_base::openmode mode = std::ios_base::in);

    gzstreambuf* rdbuf() { return gzstreambase::rdbuf(); }
    void open(const char* archive, const char* member, std::ios_base::openmode mode = std::ios_base::in);
};
