// The device index files logos.all and moves.all, built byte by byte as devices write them.

#include "keyer/comms/KeyerJobCatalog.h"

#include "IndexFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

using namespace keyertest;

namespace {

// Runs the catalogue job's index readers with no connection, feeding each byte string through an
// input stream; the tests pair device type 11 with EKN-sized move entries and type 7 with the
// shorter ones.
struct Catalog {
    explicit Catalog(int deviceType) : job(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo())
    {
        job.setDeviceType(deviceType);
    }
    bool logos(const std::string& bytes)
    {
        std::istringstream in(bytes);
        return job.readLogoIndex(in);
    }
    bool moves(const std::string& bytes, bool interlaced)
    {
        std::istringstream in(bytes);
        return job.readMoveIndex(in, interlaced);
    }
    ax::KeyerJobCatalog job;
};

} // namespace

TEST(KeyerIndexFile, LogoSlotsGiveMediaNamedAfterTheirFileOrTheirSlot)
{
    Catalog cat(7);
    // Four slots are written but slot 253 yields no media, so three remain; slot 4 has an empty
    // base and is named after its slot plus one, logo5.zlf.
    ASSERT_TRUE(cat.logos(logosFile(4, {{0, 1, 0x00010064, -20, "station", "Station", "Main station logo"},
                                        {4, 0, 720, 576, "", "Clock", "Clock corner"},
                                        {252, 0, 1, 2, "last_slot_name16", "L", ""},
                                        {253, 0, 1, 2, "beyond", "B", ""}})));
    auto& media = cat.job.getFolder(L"logos");
    ASSERT_EQ(media.size(), 3u);
    const ax::KeyerLogoInfo& station = media.at(L"station.zlf").getLogoInfo();
    EXPECT_EQ(station.slot, 0);
    EXPECT_EQ(station.flags, 1u);
    EXPECT_EQ(station.x, 100); // low 16 bits
    EXPECT_EQ(station.y, -20);
    EXPECT_EQ(station.name, L"Station");
    EXPECT_EQ(station.description, L"Main station logo");
    EXPECT_TRUE(station.valid && station.present);
    EXPECT_EQ(media.at(L"logo5.zlf").getLogoInfo().description, L"Clock corner");
    // A base of exactly 16 characters fills its field with no zero after it and still gives a
    // name.
    EXPECT_EQ(media.count(L"last_slot_name16.zlf"), 1u);
    EXPECT_EQ(cat.job.getFolders().count(L"logos"), 1u);
}

TEST(KeyerIndexFile, MovesTakeTheirFieldsAndTheHeightShiftFollowsInterlace)
{
    // Positions are stored in finer units than the catalogue reports: the expectations divide x
    // and width by 16 (-64 to -4, 1440 to 90), y by 8 (80 to 10), and height by 8 when interlaced
    // or by 16 when not (160 to 20 or 10).
    const Move move{2, "Wipe", "Wipe left to right", -64, 80, 1440, 160, 3, 50, 4, 10, 7, 1, 9, 11};
    for (bool ekn : {false, true}) {
        for (bool interlaced : {true, false}) {
            SCOPED_TRACE(testing::Message() << "ekn " << ekn << " interlaced " << interlaced);
            Catalog cat(ekn ? 11 : 7);
            // A start height of -8 is expected as -1 under both interlace modes, which an
            // arithmetic right shift by 3 or by 4 gives; the media key is the move number plus
            // one, so number 5 is move6.dv1 and number 2 is move3.dv1.
            Move negative = move;
            negative.number = 5;
            negative.startH = -8;
            ASSERT_TRUE(cat.moves(movesFile(2, {move, negative}, ekn), interlaced));
            auto& media = cat.job.getFolder(L"dve");
            ASSERT_EQ(media.size(), 2u);
            const ax::KeyerMoveInfo& m = media.at(L"move3.dv1").getMoveInfo();
            EXPECT_EQ(m.name, L"Wipe");
            EXPECT_EQ(m.description, L"Wipe left to right");
            EXPECT_EQ(m.startX, -4);
            EXPECT_EQ(m.startY, 10);
            EXPECT_EQ(m.startWidth, 90);
            EXPECT_EQ(m.startHeight, interlaced ? 20 : 10);
            EXPECT_EQ(m.endHeight, interlaced ? 20 : 10);
            EXPECT_EQ(m.input, 3);
            EXPECT_EQ(m.duration, 50);
            EXPECT_EQ(m.nextMove, 4);
            EXPECT_EQ(m.delay, 10);
            EXPECT_EQ(m.backgroundSource, 7);
            EXPECT_EQ(m.flags, 1);
            // Entries without the EKN tail have no foreground fields, so both read as zero.
            EXPECT_EQ(m.foregroundInput, ekn ? 9 : 0);
            EXPECT_EQ(m.foregroundSource, ekn ? 11 : 0);
            EXPECT_EQ(media.at(L"move6.dv1").getMoveInfo().startHeight, -1);
        }
    }
}

TEST(KeyerIndexFile, CountsBeyondWhatTheFileHoldsAreClamped)
{
    Catalog logos(7);
    // A count of a million over two records lists two; a negative count lists nothing and still
    // succeeds.
    ASSERT_TRUE(logos.logos(logosFile(1000000, {{1, 0, 0, 0, "a", "A", ""}, {2, 0, 0, 0, "b", "B", ""}})));
    EXPECT_EQ(logos.job.getFolder(L"logos").size(), 2u);
    ASSERT_TRUE(logos.logos(logosFile(-5, {{1, 0, 0, 0, "a", "A", ""}})));
    EXPECT_TRUE(logos.job.getFolder(L"logos").empty());

    // The move list holds 64 numbers; a larger count reads the first 64.
    std::vector<Move> many;
    for (int i = 0; i < 70; ++i)
        many.push_back(Move{static_cast<std::int8_t>(i), "m", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Catalog moves(7);
    // The offset 12 + 70 puts the entries straight after the 70 numbers, so the limit of 64
    // numbers, not a misplaced entry, decides how many moves appear.
    ASSERT_TRUE(moves.moves(movesFile(70, many, false, 12 + 70), true));
    EXPECT_EQ(moves.job.getFolder(L"dve").size(), 64u);
}

TEST(KeyerIndexFile, TruncatedAndGarbageFilesFailWithoutRecords)
{
    const std::string goodLogos = logosFile(2, {{1, 0, 0, 0, "a", "A", ""}, {2, 0, 0, 0, "b", "B", ""}});
    const Move move{0, "m", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::string goodMoves = movesFile(2, {move, move}, false);
    struct Bad {
        const char* what;
        bool logos;
        std::string bytes;
    };
    // Each case ends early (no bytes, 6 of the 8 header bytes, 11 of 12, 13 bytes leaving one of
    // two move numbers, an entry one byte short), points its entries outside the file or before
    // it, holds a base name with a path separator, or follows a short header with 100 filler
    // bytes.
    const Bad cases[] = {
        {"empty logos.all", true, ""},
        {"logos.all header cut", true, goodLogos.substr(0, 6)},
        {"logos.all cut inside the second entry", true, goodLogos.substr(0, goodLogos.size() - 10)},
        {"logos.all file name with a separator", true, logosFile(1, {{1, 0, 0, 0, "../../etc", "X", ""}})},
        {"logos.all of random bytes", true, std::string("\x00\x00\x00\x00\x00\x00\x00\x03", 8) + std::string(100, '\x9c')},
        {"moves.all header cut", false, goodMoves.substr(0, 11)},
        {"moves.all numbers cut", false, movesFile(2, {move, move}, false).substr(0, 13)},
        {"moves.all entry cut", false, goodMoves.substr(0, goodMoves.size() - 1)},
        {"moves.all offset beyond the file", false, moveHeader(1, 0x7fffff00) + std::string(200, 'x')},
        {"moves.all negative offset", false, moveHeader(1, -1000) + std::string(200, 'x')},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Catalog cat(7);
        // Records of an earlier good read of the same file are not kept half-replaced.
        ASSERT_TRUE(c.logos ? cat.logos(goodLogos) : cat.moves(goodMoves, true));
        EXPECT_FALSE(c.logos ? cat.logos(c.bytes) : cat.moves(c.bytes, true));
        // Every failure reports the same code -97 and a non-empty status text, and the folder
        // filled by the good read before it ends up empty.
        EXPECT_EQ(cat.job.getError(), -97);
        EXPECT_FALSE(cat.job.getStatus().getStatusText().empty());
        EXPECT_TRUE(cat.job.getFolder(c.logos ? L"logos" : L"dve").empty());
    }
}
