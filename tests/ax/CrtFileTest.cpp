/*
 * Tests the file-system helpers: splitting paths into folder, name and extension, finding files by
 * wildcard or numbered-sequence pattern, the wildcard matcher itself, a depth-limited folder
 * scanner, and reading a version block embedded in the test program. Each test that touches disk
 * builds its layout in a fresh TempDir. Results are sorted wherever the listing order is not
 * defined.
 */
#include "ax/CrtFile.h"
#include "platform/FileFind.h"
#include "platform/VersionResource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

// Embeds the version block that the FileVersionInfo test reads back from the running program.
AX_DEFINE_VERSION_BLOCK("CompanyName=Test House\nFileVersion=2.7.1.15\nProductName=Grüße suite\n");

using ax::String;

namespace {

// Sorts the found names so comparisons do not depend on directory listing order.
std::vector<String> names(const std::vector<ax::CrtFile>& files)
{
    std::vector<String> v;
    for (auto& f : files)
        v.push_back(f.getName());
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(PathParts, SplitsAndRebuildsPaths)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* rebuilt;
    };
    // The folder keeps its trailing separator and the extension runs from the last dot. A
    // leading-dot name such as ".hidden" gives an empty name, with the whole text as the
    // extension.
    const Case cases[] = {
        {L"/media/logos/clock01.vlg", L"/media/logos/", L"clock01", L".vlg", L"/media/logos/clock01.vlg"},
        {L"C:\\media\\a.b.zlf", L"C:\\media\\", L"a.b", L".zlf", L"C:\\media\\a.b.zlf"},
        {L"noext", L"", L"noext", L"", L"noext"},
        {L"dir/", L"dir/", L"", L"", L"dir/"},
        {L"/a/.hidden", L"/a/", L"", L".hidden", L"/a/.hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.path).toString());
        ax::PathParts p(c.path);
        EXPECT_EQ(p.getFolder(), String(c.folder));
        EXPECT_EQ(p.getName(), String(c.name));
        EXPECT_EQ(p.getExtension(), String(c.ext));
        EXPECT_EQ(p.getFileName(), String(c.name) + c.ext);
        EXPECT_EQ(p.getPath(), String(c.rebuilt));
    }
    ax::PathParts r;
    // splitRename keeps the folder and extension of the given path and replaces only the name.
    r.splitRename(L"/x/old.png", L"new");
    EXPECT_EQ(r.getPath(), String(L"/x/new.png"));
    // A 400-character name is cut to 255 characters.
    r.setName(String(400, L'n'));
    EXPECT_EQ(r.getName().size(), 255u);
}

TEST(FindFiles, NumberedSequenceMatchesAnyTwoCharactersWithoutExtensionInNames)
{
    testsupport::TempDir dir;
    // With the pattern clip07.png and FindSequence, the two characters before the extension may be
    // anything. So clip00, clip01 and clipAB qualify, while clip001 (three characters), clip02.jpg
    // (other extension) and other01.png do not.
    for (const char* f : {"clip00.png", "clip01.png", "clipAB.png", "clip001.png", "clip02.jpg", "other01.png"})
        dir.write(f, "x");
    // A hidden file and a folder whose names would otherwise match must both be left out.
    dir.write(".clip03.png", "hidden");
    std::filesystem::create_directory(dir / "clip04.png");
    std::vector<ax::CrtFile> files;
    String pattern = String(dir.path().wstring()) + L"/clip07.png";
    ASSERT_TRUE(ax::findFiles(files, pattern, ax::FindSequence | ax::FindNoExtension));
    EXPECT_EQ(names(files), (std::vector<String>{L"clip00", L"clip01", L"clipAB"}));
    // FindNoExtension strips the extension from the name only. The stored path still has its
    // folder and ".png", and the size is the one byte written.
    for (auto& f : files) {
        EXPECT_EQ(f.path().getFolder(), String(dir.path().wstring()) + L"/");
        EXPECT_EQ(f.path().getExtension(), String(L".png"));
        EXPECT_EQ(f.getSize(), 1u);
        EXPECT_GT(f.getWriteTime(), 116444736000000000ull); // after 1970
    }
    // The uppercase pattern matches the five lowercase .png files: clip00, clip01, clipAB, clip001
    // and other01.
    ASSERT_TRUE(ax::findFiles(files, String(dir.path().wstring()) + L"/*.PNG", ax::FindNoExtension));
    EXPECT_EQ(files.size(), 5u); // case-insensitive, hidden file and folder left out
    // With no flags a plain file name finds just that file, and its name keeps the extension.
    ASSERT_TRUE(ax::findFiles(files, String(dir.path().wstring()) + L"/clip01.png", 0));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].getName(), String(L"clip01.png"));
}

TEST(FindFiles, HiddenOnlyFolderIsEmptyAndMissingFolderFails)
{
    testsupport::TempDir dir;
    dir.write(".a", "");
    // The vector starts with three entries, which shows that findFiles empties it before filling
    // it.
    std::vector<ax::CrtFile> files(3);
    EXPECT_TRUE(ax::findFiles(files, String(dir.path().wstring()) + L"/*.*", 2));
    EXPECT_TRUE(files.empty());
    // A folder that does not exist makes findFiles return false.
    EXPECT_FALSE(ax::findFiles(files, String(dir.path().wstring()) + L"/missing/*.*", 2));
}

TEST(Wildcard, MatchesAsTheFindFunctionsDo)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    };
    // "*.*" and "name.*" also match names without a dot, extensions compare without regard to
    // case, and "?" stands for exactly one character.
    const Case cases[] = {
        {L"*.*", L"noext", true}, {L"*.vlg", L"a.VLG", true}, {L"a?c", L"abc", true}, {L"a?c", L"ac", false},
        {L"*01.png", L"x01.png", true}, {L"*01.png", L"x011.png", false}, {L"name.*", L"name", true},
        {L"*", L"", true}, {L"ab*cd", L"abXXcd", true}, {L"ab*cd", L"abXXc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match)
            << String(c.pattern).toString() << " ~ " << String(c.name).toString();
}

TEST(FolderScanner, ListsSubFoldersInPreOrderToTheDepth)
{
    testsupport::TempDir dir;
    // At depth 2 the scanner must list a/ and a/x/ but not a/x/deep/. It skips the hidden .hidden
    // and a/.dot folders and the plain file.
    for (const char* d : {"a/x/deep", "b", ".hidden", "a/.dot"})
        std::filesystem::create_directories(dir / d);
    dir.write("file.txt", "");
    String root = String(dir.path().wstring()) + L"/";
    FolderScanner scanner;
    ASSERT_TRUE(scanner.scan(root, 2));
    auto sorted = [](std::vector<String> v) { std::sort(v.begin(), v.end()); return v; };
    EXPECT_EQ(sorted(scanner.getFolders()), (std::vector<String>{root + L"a/", root + L"a/x/", root + L"b/"}));
    // a/ comes before its own sub-folder
    auto& f = scanner.getFolders();
    EXPECT_LT(std::find(f.begin(), f.end(), root + L"a/"), std::find(f.begin(), f.end(), root + L"a/x/"));
    ASSERT_TRUE(scanner.scan(root, 1));
    EXPECT_EQ(sorted(scanner.getFolders()), (std::vector<String>{root + L"a/", root + L"b/"}));
    // A negative depth means no limit, which adds a/x/deep/ for four folders in all.
    ASSERT_TRUE(scanner.scan(root, -1));
    EXPECT_EQ(scanner.getFolders().size(), 4u);
    // A missing root fails and leaves the list empty rather than still holding the previous scan.
    EXPECT_FALSE(scanner.scan(root + L"missing/", 2));
    EXPECT_TRUE(scanner.getFolders().empty());
}

TEST(FolderScanner, ALinkLoopEndsAndEveryLevelIsBounded)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "a");
    // a/loop points back at the root, so an unbounded scan must stop at the link instead of
    // recursing through it.
    std::filesystem::create_directory_symlink(dir.path(), dir / "a" / "loop");
    FolderScanner scanner;
    String root = String(dir.path().wstring()) + L"/";
    ASSERT_TRUE(scanner.scan(root, -1));
    EXPECT_LE(scanner.getFolders().size(), 3u);
}

TEST(FileVersionInfo, ReadsTheProgramsOwnVersionBlock)
{
    ax::FileVersionInfo info(L"/proc/self/exe");
    EXPECT_EQ(info.getString(ax::FileVersionInfo::CompanyName), String(L"Test House"));
    EXPECT_EQ(info.getString(ax::FileVersionInfo::ProductName), String(L"Grüße suite"));
    EXPECT_EQ(info.getString(ax::FileVersionInfo::Comments), String());
    // Indexes outside the known string slots, above or below, give an empty string rather than
    // failing.
    EXPECT_EQ(info.getString(12), String());
    EXPECT_EQ(info.getString(-1), String());
    EXPECT_EQ(info.getFixedInfo().fileVersionMS, (2u << 16) | 7u);
    EXPECT_EQ(info.getFixedInfo().fileVersionLS, (1u << 16) | 15u);

    testsupport::TempDir dir;
    auto notElf = dir.write("plain.bin", "not an executable");
    // A file that is not an executable loads no strings. load reports false both for a missing
    // path and for an executable that lacks the block.
    ax::FileVersionInfo none(String(notElf.wstring()));
    EXPECT_EQ(none.getString(0), String());
    EXPECT_FALSE(none.load(L"/nonexistent/program"));
    EXPECT_FALSE(none.load(L"/bin/sh")); // an ELF file without a version block
}
