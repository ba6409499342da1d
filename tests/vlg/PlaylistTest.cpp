#include "Bytes.h"

#include "vlg/Vlg.h"

#include <gtest/gtest.h>

using namespace vlgtest;

namespace {

Bytes playlist(unsigned count, const std::vector<std::string>& names)
{
    Bytes b;
    b.text("VKP\x1A").be16(0).be16(0).chunk("PLST", 258).be16(count);
    for (std::size_t i = 0; i < 16; ++i)
        b.field(i < names.size() ? names[i] : "", 16);
    b.pad(258);
    return b;
}

} // namespace

TEST(BinaryPlaylist, NamesInUseAreTheFirstCountWithFullNamesWhole)
{
    std::vector<std::string> names = {"logo1", "abcdefghijklmnop", "leftover"};
    Bytes b = playlist(2, names);
    std::istringstream in = b.stream();
    vlg::Vlg v(in, vlg::Vlg::Playlist);   // no end chunk: the end of the file ends the list
    ASSERT_TRUE(v.status()) << v.error();
    EXPECT_TRUE(v.getPlaylist().present());
    EXPECT_EQ(v.getPlaylist().names16(), (std::vector<std::string>{"logo1", "abcdefghijklmnop"}));
    EXPECT_EQ(v.getPlaylist().name(2), "leftover");   // all sixteen are read
}

TEST(BinaryPlaylist, CountsOfZeroAndAboveSixteen)
{
    {
        Bytes b = playlist(0, {"x"});
        b.zeros(8);   // an end chunk is allowed too
        std::istringstream in = b.stream();
        vlg::Vlg v(in, vlg::Vlg::Playlist);
        ASSERT_TRUE(v.status()) << v.error();
        EXPECT_TRUE(v.getPlaylist().names16().empty());
    }
    {
        Bytes b = playlist(40, {"a", "b"});
        std::istringstream in = b.stream();
        vlg::Vlg v(in, vlg::Vlg::Playlist);
        ASSERT_TRUE(v.status());
        EXPECT_EQ(v.getPlaylist().names16().size(), 16u);
    }
}

TEST(BinaryPlaylist, OtherStreamsAreNotPlaylists)
{
    const std::string texts[] = {"# KLMP PLAYLIST\nmedia_on x\n", std::string("VLG\x1A\0\x07\0\x02", 8), "VKP"};
    for (const std::string& t : texts) {
        std::istringstream in(t, std::ios::binary);
        vlg::Vlg v(in, vlg::Vlg::Playlist);
        EXPECT_FALSE(v.status()) << t;
        EXPECT_FALSE(v.error().empty());
    }
    // A logo file read as a playlist, and a playlist read as a logo, are refused.
    Bytes b = playlist(1, {"a"});
    std::istringstream in = b.stream();
    vlg::Vlg logo(in, 0);
    EXPECT_FALSE(logo.status());
    // A PLST chunk cut short is an error, not a short list.
    std::istringstream cut(b.str().substr(0, 100), std::ios::binary);
    vlg::Vlg v(cut, vlg::Vlg::Playlist);
    EXPECT_FALSE(v.status());
}
