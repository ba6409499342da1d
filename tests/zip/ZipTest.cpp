/*
 * Checks the zip reading layer against archives that minizip's writer builds on disk: igzstream
 * reads one member as an input stream, and Unzipper lists, describes and extracts entries,
 * including refusing paths that leave the destination. Each test gets its own TempDir. noise gives
 * the same pseudo-random bytes on every run, and readAll drains a stream one byte at a time.
 * Damage is made by finding a marker inside a stored member and overwriting one byte, so the error
 * can only come from the member's checksum.
 */
#include "zip/Unzipper.h"
#include "zip/ZipStream.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <zip.h>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// One entry to write. A name ending in "/" with no bytes is written as a folder entry.
struct Member {
    std::string name;
    std::string bytes;
    bool stored = false; // no compression: its bytes sit in the archive as they are
};

// Writes an archive with minizip's writer.
fs::path makeArchive(const TempDir& dir, const std::string& fileName, const std::vector<Member>& members)
{
    fs::path path = dir / fileName;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(z, nullptr);
    for (const Member& m : members) {
        zip_fileinfo fi {};
        // Stored members use method 0 at level 0; all others are deflated at the default level.
        EXPECT_EQ(zipOpenNewFileInZip(z, m.name.c_str(), &fi, nullptr, 0, nullptr, 0, nullptr,
                                      m.stored ? 0 : Z_DEFLATED, m.stored ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        if (!m.bytes.empty())
            zipWriteInFileInZip(z, m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        zipCloseFileInZip(z);
    }
    // zipClose writes the central directory; without it the archive cannot be opened.
    zipClose(z, nullptr);
    return path;
}

// A fixed seed makes the bytes repeatable. Each char takes the low byte of a 32-bit draw, so the
// data barely compresses.
std::string noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Stops at the first failed get, which leaves eofbit and failbit set for the caller to inspect.
std::string readAll(std::istream& in)
{
    std::string out;
    char c;
    while (in.get(c))
        out += c;
    return out;
}

TEST(ZipStream, MembersReadByteIdentical)
{
    TempDir dir;
    const std::string big = noise(100000, 1);
    const std::string text = "line one\r\nline two\n";
    // Covers a deflated member, a stored one with CR/LF bytes and a zero-length one.
    fs::path archive = makeArchive(dir, "a.zip", { { "data/big.bin", big }, { "Text.txt", text, true }, { "empty", "" } });

    struct Case {
        const char* member;
        std::string expected;
    };
    const Case cases[] = { { "data/big.bin", big }, { "Text.txt", text }, { "empty", "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        igzstream in(archive.c_str(), c.member);
        ASSERT_TRUE(in.good());
        EXPECT_EQ(readAll(in), c.expected);
        // A normal end shows as eof without bad, which is how it differs from a read error.
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
}

TEST(ZipStream, OpenFailsForWrongCaseMissingMemberOrWriteMode)
{
    TempDir dir;
    fs::path archive = makeArchive(dir, "a.zip", { { "Text.txt", "abc" } });
    // Member lookup is case sensitive: "text.txt" does not find "Text.txt".
    EXPECT_TRUE(igzstream(archive.c_str(), "text.txt").bad());
    EXPECT_TRUE(igzstream(archive.c_str(), "nothing").bad());
    EXPECT_TRUE(igzstream((dir / "missing.zip").c_str(), "Text.txt").bad());
    // Any mode that adds out or app is refused, even alongside in.
    EXPECT_TRUE(igzstream(archive.c_str(), "Text.txt", std::ios::in | std::ios::out).bad());
    EXPECT_TRUE(igzstream(archive.c_str(), "Text.txt", std::ios::in | std::ios::app).bad());
    std::string text;
    igzstream failed(archive.c_str(), "nothing");
    // A stream that failed to open also fails extraction.
    EXPECT_FALSE(failed >> text);
}

TEST(ZipStream, PutBackAfterTheEndReturnsTheSameCharacters)
{
    TempDir dir;
    // 601 bytes in all.
    std::string bytes = noise(299 * 2 + 3, 7); // the end falls just after a refill
    fs::path archive = makeArchive(dir, "a.zip", { { "m", bytes } });
    igzstream in(archive.c_str(), "m");
    EXPECT_EQ(readAll(in), bytes);
    // readAll left failbit set, and unget does nothing on a failed stream, so the state must be
    // cleared first.
    in.clear();
    // All four put-backs must succeed after the end has been reached, so the last bytes are still
    // held.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(in.unget()) << i;
    std::string again(4, '\0');
    ASSERT_TRUE(in.read(&again[0], 4));
    EXPECT_EQ(again, bytes.substr(bytes.size() - 4));
}

TEST(ZipStream, DamagedMemberMakesTheStreamBad)
{
    TempDir dir;
    const std::string payload = "PAYLOAD-" + std::string(500, 'x') + "-END";
    // Stored, so "PAYLOAD-" appears literally in the archive file.
    fs::path archive = makeArchive(dir, "a.zip", { { "m", payload, true } });
    std::string raw = TempDir::read(archive);
    size_t at = raw.find("PAYLOAD-");
    ASSERT_NE(at, std::string::npos);
    // The payload is 8 + 500 + 4 = 512 bytes, so offset 100 turns one 'x' into 'y' and the
    // member's CRC no longer matches.
    raw[at + 100] = 'y';
    dir.write("a.zip", raw);

    igzstream in(archive.c_str(), "m");
    // Opening still succeeds; the damage only shows once the data is read.
    ASSERT_TRUE(in.good());
    readAll(in);
    EXPECT_TRUE(in.bad());
}

TEST(Unzipper, WalksEntriesAndDescribesThem)
{
    TempDir dir;
    fs::path archive = makeArchive(dir, "a.zip", { { "top.txt", "1" }, { "sub/", "" }, { "sub/inner.txt", "22" } });
    ax::zip::Unzipper u;
    // With no archive open the count is 0 and every goTo fails.
    EXPECT_EQ(u.getEntryCount(), 0);
    EXPECT_FALSE(u.goTo(0));
    ASSERT_TRUE(u.open(ax::String(archive.string())));
    EXPECT_EQ(u.getEntryCount(), 3);
    EXPECT_FALSE(u.goTo(3));
    // Valid indices run from 0 to count - 1, so 3 and -1 are both rejected.
    EXPECT_FALSE(u.goTo(-1));

    ax::zip::EntryInfo info;
    ASSERT_TRUE(u.getEntry(1, info));
    // Names come back with "\" separators even though they were written with "/".
    EXPECT_STREQ(info.name, "sub\\");
    EXPECT_TRUE(info.isFolder);
    ASSERT_TRUE(u.getEntry(2, info));
    EXPECT_STREQ(info.name, "sub\\inner.txt");
    EXPECT_FALSE(info.isFolder);
    // Index 2 is the last of the three entries.
    EXPECT_FALSE(u.goToNext());
    u.close();
    // After close there is no current entry to describe.
    EXPECT_FALSE(u.getEntryInfo(info));
    EXPECT_FALSE(u.open(ax::String((dir / "missing.zip").string())));
}

TEST(Unzipper, ExtractsWithOrWithoutTheEntryFolders)
{
    TempDir dir;
    const std::string bytes = noise(40000, 3); // more than one copy buffer
    fs::path archive = makeArchive(dir, "a.zip", { { "fw/images/boot.bin", bytes }, { "fw/", "" } });
    ax::zip::Unzipper u;
    ASSERT_TRUE(u.open(ax::String(archive.string())));

    const std::string flat = (dir / "out/flat").string() + "/";
    // false drops the entry's folders, so the file lands directly in the destination as boot.bin.
    ASSERT_TRUE(u.extract(0, ax::String(flat), false));
    EXPECT_EQ(TempDir::read(flat + "boot.bin"), bytes);

    const std::string kept = (dir / "out\\kept").string(); // "\" separators are folders too
    ASSERT_TRUE(u.extract(0, ax::String(kept), true));
    EXPECT_EQ(TempDir::read(dir / "out/kept/fw/images/boot.bin"), bytes);
    // Entry 1 is the "fw/" folder entry, which creates only a directory.
    ASSERT_TRUE(u.extract(1, ax::String(kept), true));
    EXPECT_TRUE(fs::is_directory(dir / "out/kept/fw"));

    // Nothing but the extracted files: no temporary left over.
    size_t files = 0;
    // Each regular file adds 1; the two boot.bin copies must be the only ones.
    for (auto& e : fs::recursive_directory_iterator(dir / "out"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(Unzipper, EntriesThatClimbOutAreRefused)
{
    TempDir dir;
    // One escape route per entry: parent references, an absolute path, a backslash parent, a drive
    // letter and a symlinked folder.
    fs::path archive = makeArchive(dir, "evil.zip",
                                   { { "../escaped.txt", "x" },
                                     { "a/../../escaped2.txt", "x" },
                                     { "/tmp/abs-escape.txt", "x" },
                                     { "..\\win-escaped.txt", "x" },
                                     { "C:\\drive.txt", "x" },
                                     { "link/through.txt", "x" } });
    fs::create_directories(dir / "dest");
    fs::create_directories(dir / "elsewhere");
    // dest/link points outside dest, so following it would put link/through.txt into elsewhere.
    fs::create_directory_symlink(dir / "elsewhere", dir / "dest/link");

    ax::zip::Unzipper u;
    ASSERT_TRUE(u.open(ax::String(archive.string())));
    for (int i = 0; i < u.getEntryCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(u.extract(i, ax::String((dir / "dest").string()), true));
    }
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(dir / "win-escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/abs-escape.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(Unzipper, CorruptArchivesGiveAClearFailure)
{
    TempDir dir;
    ax::zip::Unzipper u;
    // Random bytes and an empty file are both refused at open.
    EXPECT_FALSE(u.open(ax::String(dir.write("random.zip", noise(5000, 9)).string())));
    EXPECT_FALSE(u.open(ax::String(dir.write("empty.zip", "").string())));

    // A member whose stored bytes were altered: the file is not left behind.
    const std::string payload = "FIRMWARE-" + std::string(3000, 'z');
    fs::path archive = makeArchive(dir, "bad.zip", { { "fw.bin", payload, true } });
    std::string raw = TempDir::read(archive);
    // Offset 1000 lies inside the 3009-byte stored payload.
    raw[raw.find("FIRMWARE-") + 1000] = 'q';
    dir.write("bad.zip", raw);
    ASSERT_TRUE(u.open(ax::String(archive.string())));
    EXPECT_FALSE(u.extract(0, ax::String((dir / "out").string()), false));
    // fs::is_empty throws for a missing path, so out must exist. The folder was created but the
    // damaged file was removed.
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // An archive cut short cannot be opened.
    fs::path whole = makeArchive(dir, "whole.zip", { { "a", noise(2000, 4) } });
    std::string cut = TempDir::read(whole);
    // The zip directory sits at the end of the file, so the first half alone has none.
    dir.write("cut.zip", cut.substr(0, cut.size() / 2));
    EXPECT_FALSE(u.open(ax::String((dir / "cut.zip").string())));
}

TEST(Unzipper, CreateFoldersMakesEveryMissingLevel)
{
    TempDir dir;
    // Mixed separators, spaces around " two " and a "." level must still give one/two/three.
    std::string path = dir.path().string() + "\\one/ two \\.\\three";
    EXPECT_TRUE(ax::zip::Unzipper::createFolders(ax::String(path)));
    EXPECT_TRUE(fs::is_directory(dir / "one/two/three"));
    // Folders that already exist count as success.
    EXPECT_TRUE(ax::zip::Unzipper::createFolders(ax::String(path)));
    dir.write("file", "x");
    // A regular file in the path makes creation fail.
    EXPECT_FALSE(ax::zip::Unzipper::createFolders(ax::String((dir / "file/below").string())));
}

} // namespace
