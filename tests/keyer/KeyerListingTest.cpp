// The device listing formats, parsed without a device: a table of real-looking listings per
// format, then lines a device does not send.

#include "keyer/comms/KeyerJobCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<ax::String>;

// A catalogue job that talks to no device, for the parsers alone.
struct Catalog {
    // A KindNone job with an empty login never connects; setting the device type is all the
    // parsers need.
    explicit Catalog(int deviceType) : job(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo())
    {
        job.setDeviceType(deviceType);
    }
    // The device type picks the format: 4 for "<DIR>" columns, 5 and 10 for EPLF, 6, 7 and 11 for
    // ls -l, and every other type, 2 and 12 among them, for bracket names.
    bool parse(const Lines& lines, const ax::String& current = ax::String())
    {
        switch (job.getDeviceType()) {
        case 4:
            return job.parseDirListing(lines, current, visit);
        case 5:
        case 10:
            return job.parseEplfListing(lines, current, visit);
        case 6:
        case 7:
        case 11:
            return job.parseUnixListing(lines, current, visit);
        default:
            return job.parseBracketListing(lines, current, visit);
        }
    }
    // "name=size" of every media of a folder, in map order.
    std::string media(const ax::String& key)
    {
        std::string out;
        // getFolder throws for a folder that was never parsed, as the test at 671 expects.
        for (const auto& m : job.getFolder(key))
            out += (out.empty() ? "" : " ") + ax::toUtf8(m.first) + "=" + std::to_string(m.second.getSize());
        return out;
    }
    std::string folders()
    {
        std::string out;
        for (const auto& f : job.getFolders())
            out += (out.empty() ? "" : " ") + ax::toUtf8(f.first) + "=" + std::to_string(f.second.getSize());
        return out;
    }
    std::string visits()
    {
        std::string out;
        for (const auto& v : visit)
            out += (out.empty() ? "" : " ") + ax::toUtf8(v);
        return out;
    }

    ax::KeyerJobCatalog job;
    // Collects the folders the parser reports for further reading, in listing order, while
    // getFolders returns them in map order.
    std::vector<ax::String> visit;
};

struct Case {
    const char* what;
    int deviceType;
    Lines lines;
    const char* current;
    const char* key; // the folder the media land in
    const char* media;
    const char* folders;
    const char* visits;
};

} // namespace

TEST(KeyerListing, RealLookingListingsOfEveryFormat)
{
    // In the bracket case, the header is skipped, and a second "intro.vlg" does not replace the
    // first one's size. In the "<DIR>" cases, "." and ".." and the short line are dropped, and a
    // marker out of its column makes no folder. In the EPLF cases, "/" marks a folder and "s" the
    // size, and type 10 adds a "__mov_template" twin for ".MOV". With ls -l, type 11 folds runs of
    // blanks into one; type 6 keeps only the last field and only bracketed folders.
    const Case cases[] = {
        {"bracket names with a header", 2,
         {L"Listing of /",
          L"[CLIPS]                  12345",
          L"[BOOT]                   0",
          L"intro.vlg                1048576",
          L"station logo.zlf         20480",
          L"intro.vlg                1"},
         "", "", "intro.vlg=1048576 station logo.zlf=20480", "[BOOT]=0 [CLIPS]=12345", "[CLIPS] [BOOT]"},
        {"bracket: a bracket pair inside a name is no folder, a short line has no size", 12,
         {L"a[1]b.vlg                77", L"tail.wav"}, "[CLIPS]", "[CLIPS]", "tail.wav=0", "", ""},
        {"<DIR> columns", 4,
         {L"Listing of /",
          L".                   0 <DIR>",
          L"..                  0 <DIR>",
          L"NEWS              512 <DIR>",
          L"OPEN.VLG       204800",
          L"CLOSE.VLG          99",
          L"short"},
         "", "/", "CLOSE.VLG=99 OPEN.VLG=204800", "/=0 NEWS=512", "NEWS"},
        {"<DIR> marker not at its column", 4, {L"ODD                 0  <DIR>"}, "", "/", "", "/=0", ""},
        {"EPLF in the root", 5,
         {L"+/,m1234,\tnews", L"+r,s1024,m1234,\tclip.mov", L"+i8388608.49,m825718503,r,s280,\tdjb.html",
          L"not a fact line"},
         "", "/", "clip.mov=1024 djb.html=280", "/=0 /news=0", "/news"},
        {"EPLF below the root on a device that keeps movie templates", 10,
         {L"+/,\tsub", L"+r,s1024,\tlogo.MOV", L"+r,s5,\tplain.txt"}, "/news", "/news",
         "logo.MOV=1024 logo.MOV.__mov_template=1024 plain.txt=5", "/news/sub=0", "/news/sub"},
        {"ls -l with a name of several blanks", 11,
         {L"total 12",
          L"drwxrwxrwx 1 keyer keyer         4096 Dec 13 20:00 dve",
          L"drwxrwxrwx 1 keyer keyer         4096 Dec 13 20:00 news clips",
          L"-rw-rw-rw- 1 keyer keyer        70000 Dec 13 20:00 my   first  clip.vlg",
          L"drwxrwxrwx 1 keyer keyer         4096 Dec 13 20:00 ."},
         "", "", "my first clip.vlg=70000", "dve=4096 news clips=4096", "dve news clips"},
        {"ls -l on a device that brackets its folders and keeps the last field as the name", 6,
         {L"drwxrwxrwx 1 keyer keyer 0 Dec 13 20:00 [LOGOS]",
          L"drwxrwxrwx 1 keyer keyer 0 Dec 13 20:00 plain",
          L"-rw-rw-rw- 1 keyer keyer 42 Dec 13 20:00 two words.zlf",
          L"-rw-rw-rw- 1 keyer keyer 42 Dec 13 20:00 [hidden]"},
         "", "", "words.zlf=42", "[LOGOS]=0", "[LOGOS]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Catalog cat(c.deviceType);
        ASSERT_TRUE(cat.parse(c.lines, ax::String(c.current)));
        EXPECT_EQ(cat.media(ax::String(c.key)), c.media);
        EXPECT_EQ(cat.folders(), c.folders);
        EXPECT_EQ(cat.visits(), c.visits);
        // A parse that succeeds leaves an error code of 1.
        EXPECT_EQ(cat.job.getError(), 1);
    }
}

TEST(KeyerListing, ParsingAFolderAgainReplacesItsMedia)
{
    Catalog cat(2);
    // Both parses fill the same folder, so the second replaces the first one's media instead of
    // adding to them.
    ASSERT_TRUE(cat.parse({L"old.vlg                  1"}));
    ASSERT_TRUE(cat.parse({L"new.vlg                  2"}));
    EXPECT_EQ(cat.media(L""), "new.vlg=2");
    EXPECT_THROW(cat.job.getFolder(L"[NEVER]"), std::exception);
}

TEST(KeyerListing, GarbageLinesEndTheReadWithAClearError)
{
    struct Bad {
        int deviceType;
        ax::String line;
    };
    // Each line is bad in its own way: a size with letters, a 23-digit size that overflows, a
    // control character in a name, a bad or tab-less EPLF fact, a word where ls -l has its size,
    // and a line made of \x7f characters.
    const Bad cases[] = {
        {2, L"clip.vlg                 12x45"},
        {2, L"clip.vlg                 99999999999999999999999"},
        {2, ax::String(L"cl\x01ip.vlg                 5")},
        {4, L"CLIP.VLG       20x800"},
        {5, L"+r,s12ab,\tclip.vlg"},
        {5, L"+r,s12 no tab clip.vlg"},
        {11, L"-rw-rw-rw- 1 keyer keyer size Dec 13 20:00 clip.vlg"},
        {6, L"\x7f\x7f\x7f\x7f \x7f \x7f \x7f \x7f \x7f \x7f \x7f \x7f"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(ax::toUtf8(c.line));
        Catalog cat(c.deviceType);
        // A good line comes first, so the failure happens partway through the read. It gives -97,
        // and the status text quotes the bad line.
        EXPECT_FALSE(cat.parse({L"good.vlg                 5", c.line}));
        EXPECT_EQ(cat.job.getError(), -97);
        EXPECT_NE(cat.job.getStatus().getStatusText().find(c.line), ax::String::npos);
    }
}

TEST(KeyerListing, FolderListingForTheUploadTakesFoldersOnly)
{
    struct FolderCase {
        int deviceType;
        Lines lines;
        const char* folders;
    };
    // Type 1 keeps the bracket folders; type 4 keeps the "<DIR>" entries but not ".."; type 7
    // keeps every directory; type 6 keeps only bracketed ones. Type 9 yields "nas=0" whatever the
    // lines say, and type 5 yields nothing.
    const FolderCase cases[] = {
        {1, {L"[BOOT]                   0", L"[CLIPS]                  7", L"clip.vlg                 9"},
         "[BOOT]=0 [CLIPS]=7"},
        {4, {L"..                  0 <DIR>", L"NEWS                3 <DIR>", L"CLIP.VLG            5"}, "NEWS=3"},
        {7, {L"drwxrwxrwx 1 k k 8 Dec 13 20:00 logos", L"-rw-rw-rw- 1 k k 8 Dec 13 20:00 a.zlf"}, "logos=8"},
        {6, {L"drwxrwxrwx 1 k k 8 Dec 13 20:00 logos", L"drwxrwxrwx 1 k k 8 Dec 13 20:00 [LOGOS]"}, "[LOGOS]=8"},
        {9, {L"anything", L"at all"}, "nas=0"},
        {5, {L"+/,\tnews"}, ""},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.deviceType);
        ax::KeyerJobCatalog::FolderMap folders;
        // parseFolderListing must return false for type 5 and true for every other type in the
        // table.
        EXPECT_EQ(ax::KeyerJobCatalog::parseFolderListing(c.lines, folders, c.deviceType), c.deviceType != 5);
        std::string out;
        for (const auto& f : folders)
            out += (out.empty() ? "" : " ") + ax::toUtf8(f.first) + "=" + std::to_string(f.second.getSize());
        EXPECT_EQ(out, c.folders);
    }
}
