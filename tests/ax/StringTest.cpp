/*
 * Tests ax::String, a wide string with ordinal and case-insensitive comparison, radix parsing,
 * tokenizing, printf-style formatting and conversion to and from narrow text, plus UtfBuffer and
 * the free UTF helpers. Ordinal order is checked to follow UTF-16 code units, and construction to
 * stop at the first NUL. Conversions are checked on non-ASCII text, on invalid UTF-8 or UTF-16,
 * and on empty and null input, where the strict buffer returns null and the lenient helpers
 * substitute U+FFFD.
 */
#include "ax/String.h"

#include <gtest/gtest.h>

#include <stdexcept>

using ax::String;

TEST(String, OrdinalCompareOrdersCapitalsBeforeSmallLettersButIcompareDoesNot)
{
    // Ordinal compare returns exactly -1 or 1, and capital B (0x42) sorts below a (0x61).
    EXPECT_EQ(String(L"B").compare(L"a"), -1);
    EXPECT_EQ(String(L"a").compare(String(L"B")), 1);
    EXPECT_LT(String(L"a").icompare(L"B"), 0);
    EXPECT_TRUE(ax::StringICompare()(L"a", L"B"));
    EXPECT_FALSE(ax::StringICompare()(L"B", L"a"));
    // Case folding of ß is only checked for consistency between the two spellings, not against a
    // fixed result.
    EXPECT_EQ(String(L"Straße").icompare(L"STRASSE"), String(L"straße").icompare(L"strasse"));
    EXPECT_EQ(String(L"ÄBC").icompare(L"äbc"), 0);
    // The third argument limits the comparison to 3 characters, so the differing X and y are never
    // compared.
    EXPECT_EQ(String(L"abcX").icompare(L"ABCy", 3), 0);
}

TEST(String, OrdinalCompareFollowsUtf16CodeUnitsForSupplementaryCharacters)
{
    // U+FF21 is one code unit above every surrogate, so it sorts after U+1F600 in UTF-16.
    EXPECT_EQ(String(L"\U0001F600").compare(L"\uFF21"), -1);
    // U+D7FF lies below the surrogate range, so it still sorts first.
    EXPECT_EQ(String(L"\uD7FF").compare(L"\U0001F600"), -1);
}

TEST(String, ComparisonAndConstructionStopAtTheFirstNul)
{
    // The explicit length 5 keeps the embedded NUL in the std::wstring, and String cuts the text
    // there, giving "ab".
    std::wstring withNul(L"ab\0cd", 5);
    String s(withNul);
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(s == L"ab");
    EXPECT_TRUE(s == "ab");
    String t;
    // Assignment truncates at the NUL in the same way as construction.
    t = withNul;
    EXPECT_EQ(t, String(L"ab"));
    EXPECT_EQ(String(L"x") + String(L"y") + L"z", String(L"xyz"));
    // Concatenation accepts a wide literal on either side of a String.
    EXPECT_EQ(L"<" + String(L"k") + L">", String(L"<k>"));
}

TEST(String, RadixConversions)
{
    struct Case {
        const wchar_t* text;
        int radix;
        long expected;
    };
    // The rows cover a leading blank, parsing that stops at the first non-digit, an optional 0x
    // prefix in radix 16, radix 36 (zz = 35*36+35 = 1295), text with no digits giving 0, and
    // clamping to the 32-bit range (99999999999 gives 2147483647).
    const Case cases[] = {
        {L"", 10, 0},        {L" 12a", 10, 12}, {L"-7", 10, -7},   {L"ff", 16, 255},
        {L"0x1F", 16, 31},   {L"777", 8, 511},  {L"zz", 36, 1295}, {L"99999999999", 10, 2147483647},
        {L"-99999999999", 10, -2147483647 - 1}, {L"abc", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.text).toString() << " radix " << c.radix);
        EXPECT_EQ(String(c.text).toLong(c.radix), c.expected);
        // The static overload must agree with the member function.
        EXPECT_EQ(String::toLong(c.text, c.radix), c.expected);
    }
    EXPECT_EQ(String(L"ff").toUInt64(16), 255u);
    // The largest unsigned 64-bit value parses without overflow.
    EXPECT_EQ(String(L"18446744073709551615").toUInt64(10), 18446744073709551615ull);
    EXPECT_EQ(String(L"").toUInt64(16), 0u);
    // Radixes outside 2 to 36 throw, in both the member and the static form.
    EXPECT_THROW(String(L"12").toLong(1), std::invalid_argument);
    EXPECT_THROW(String(L"12").toLong(37), std::invalid_argument);
    EXPECT_THROW(String::toUInt64(L"12", -2), std::invalid_argument);
}

TEST(String, TokenizeDropsEmptyAndTrimsPieces)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* sep;
        std::vector<String> expected;
    };
    // Empty pieces are dropped, and each piece is trimmed of blanks, tabs and line ends.
    const Case cases[] = {
        {L"a,b,c", L",", {L"a", L"b", L"c"}},
        {L",,a,, b ,\tc\r\n,", L",", {L"a", L"b", L"c"}},
        {L",,,", L",", {}},
        {L"", L",", {}},
        {L"one two  three", L" ", {L"one", L"two", L"three"}},
        {L"/media/logos/", L"/", {L"media", L"logos"}},
        {L"a\\b", L"\\", {L"a", L"b"}},
        // a longer separator: its later characters begin the next piece, then are trimmed away only if blank
        {L"a, b, c", L", ", {L"a", L"b", L"c"}},
        {L"a,xb", L",x", {L"a", L"xb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).toString());
        // out starts with a stale entry to show that tokenize clears it, and the return value is
        // the number of pieces.
        std::vector<String> out{L"stale"};
        EXPECT_EQ(String(c.text).tokenize(c.sep, out), c.expected.size());
        EXPECT_EQ(out, c.expected);
    }
    std::map<String, String, ax::StringICompare> set;
    // In a case-insensitive map, Logo, logo and LOGO collapse into one key, leaving 2 keys, and
    // dve sorts before it.
    EXPECT_EQ(String(L"Logo, logo ,LOGO,dve").tokenize(L",", set), 2u);
    EXPECT_EQ(set.begin()->first, String(L"dve"));
}

TEST(String, FormatGivesTheWideMeaningOfPercentS)
{
    EXPECT_EQ(String::format(L"%s=%d", L"count", 42), String(L"count=42"));
    // %S and %hs read narrow arguments, while %ls and %ws read wide ones.
    EXPECT_EQ(String::format(L"%S|%hs", "narrow", "also"), String(L"narrow|also"));
    EXPECT_EQ(String::format(L"%ls|%ws", L"wide", L"too"), String(L"wide|too"));
    EXPECT_EQ(String::format(L"%c%C", L'é', 'x'), String(L"éx"));
    // %I64d and %I64u take 64-bit arguments, and %.2i pads 3 to 03.
    EXPECT_EQ(String::format(L"%I64d %I64u %.2i", (long long)-5000000000LL, 7ull, 3), String(L"-5000000000 7 03"));
    EXPECT_EQ(String::format(L"%s", L"Grüße \U0001F600"), String(L"Grüße \U0001F600"));
    EXPECT_EQ(String::format(L"%S", "Grüße"), String(L"Grüße"));
    EXPECT_EQ(String::format(L"100%%"), String(L"100%"));
    // The expected text is 2.2, padded to a width of five characters.
    EXPECT_EQ(String::format(L"%5.1f", 2.25), String(L"  2.2"));
    String big(5000, L'x');
    // A 5000-character argument shows the output is not cut short: 5000 characters plus two
    // brackets give 5002.
    EXPECT_EQ(String::format(L"[%s]", big.c_str()).size(), 5002u);
}

TEST(String, FormatOfAnInvalidFormatIsEmpty)
{
    // An unknown conversion, a trailing lone percent sign and %n all produce an empty String
    // instead of output.
    EXPECT_EQ(String::format(L"%y", 1), String());
    EXPECT_EQ(String::format(L"abc%"), String());
    EXPECT_EQ(String::format(L"%n", nullptr), String());
}

TEST(String, NarrowTextRoundTripsIncludingNonAscii)
{
    // Each narrow text, including the empty one, must convert to wide and back byte for byte.
    const char* texts[] = {"plain", "Grüße aus Köln", "日本語のテキスト", "emoji \xF0\x9F\x98\x80", ""};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        String w(t);
        EXPECT_EQ(w.toString(), std::string(t));
    }
    // Grüße takes more bytes than characters, so this size of 5 shows the narrow constructor
    // decodes multibyte text.
    EXPECT_EQ(String("Grüße").size(), 5u);
    EXPECT_EQ(String("Grüße"), String(L"Grüße"));
}

TEST(String, FromStringNullKeepsEmptyClearsAndInvalidBytesSurvive)
{
    String s(L"kept");
    // A null pointer leaves the string unchanged, whereas an empty string clears it.
    s.fromString(static_cast<const char*>(nullptr));
    EXPECT_EQ(s, String(L"kept"));
    s.fromString("");
    EXPECT_TRUE(s.empty());
    // A byte that is not UTF-8 becomes its Latin-1 character, as the original's code page did.
    s.fromString("caf\xE9");
    EXPECT_EQ(s, String(L"café"));
    // A lead byte with no continuation byte falls back in the same way, giving U+00C3.
    s.fromString("\xC3");
    EXPECT_EQ(s, String(L"\u00C3"));
}

TEST(String, ToStringThrowsForACharacterWithoutEncoding)
{
    String bad;
    // 0xD800 is a lone surrogate with no narrow encoding, so toString throws with this fixed
    // message.
    bad.push_back(static_cast<wchar_t>(0xD800));
    try {
        bad.toString();
        FAIL() << "expected an exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "String::toString() - wcstombs");
    }
    EXPECT_EQ(String(L"").toString(), std::string());
}

TEST(UtfBuffer, ConvertsBothWaysWithNonAscii)
{
    ax::UtfBuffer buf;
    String text(L"Zürich – 東京 \U0001F600");
    // The UTF-8 result is copied before fromUtf8 is called on the same buffer.
    const char* utf8 = buf.toUtf8(text.c_str(), text.size());
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80");
    std::string copy(utf8);
    const wchar_t* wide = buf.fromUtf8(copy.data(), copy.size());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(String(wide), text);
    // After fromUtf8, length() equals the number of wide characters produced.
    EXPECT_EQ(buf.length(), text.size());
}

TEST(UtfBuffer, InvalidInputGivesNull)
{
    ax::UtfBuffer buf;
    const char bad[] = "ab\xC3(";
    // The strict buffer returns null for a truncated sequence, an overlong encoding and a lone
    // surrogate, and it still works afterwards.
    EXPECT_EQ(buf.fromUtf8(bad, 4), nullptr);
    const char overlong[] = "\xC0\xAF";
    EXPECT_EQ(buf.fromUtf8(overlong, 2), nullptr);
    wchar_t lone[] = {L'a', static_cast<wchar_t>(0xDC00), 0};
    EXPECT_EQ(buf.toUtf8(lone, 2), nullptr);
    EXPECT_NE(buf.toUtf8(L"ok", 2), nullptr);
}

TEST(Utf, LenientHelpersReplaceInvalidInput)
{
    // The free helpers replace each invalid unit with U+FFFD instead of failing.
    EXPECT_EQ(ax::fromUtf8("a\xFF" "b"), String(L"a\uFFFDb"));
    EXPECT_EQ(ax::toUtf8(L"é"), std::string("\xC3\xA9"));
    std::u16string units = ax::toUtf16(L"a\U0001F600");
    ASSERT_EQ(units.size(), 3u);
    // U+1F600 needs two UTF-16 units, so 'a' plus it gives 3 units, the second being the high
    // surrogate 0xD83D.
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(ax::fromUtf16(units), String(L"a\U0001F600"));
    EXPECT_EQ(ax::fromUtf16(u"\xD800x"), String(L"\uFFFDx"));
}
