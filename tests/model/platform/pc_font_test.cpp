/*
 * Tests the PC character set and the console font that draws it. The cp437 functions map each of
 * the 256 PC codes to one Unicode character and back, encode it as UTF-8, and turn UTF-8 text into
 * PC bytes. load_pc_glyphs reads a PSF font into a glyph source of one row byte per scan line. A
 * font directory that cannot be loaded ends the start with HostUnavailable, while PsfFont::load
 * reports an unusable single file by returning nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "console/cp437.h"
#include "platform/picture/psf_font.h"
#include "platform/host_unavailable.h"

namespace {

// Blank means every row byte is zero, so no pixel of the glyph is set.
bool is_blank(const console::Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(Cp437, MapsPcCharactersToUnicode) {
  EXPECT_EQ(console::cp437_to_unicode('A'), U'A');
  EXPECT_EQ(console::cp437_to_unicode(0), U' ');
  EXPECT_EQ(console::cp437_to_unicode(1), U'\u263A');
  EXPECT_EQ(console::cp437_to_unicode(127), U'\u2302');
  EXPECT_EQ(console::cp437_to_unicode(130), U'\u00E9');
  EXPECT_EQ(console::cp437_to_unicode(179), U'\u2502');
  EXPECT_EQ(console::cp437_to_unicode(201), U'\u2554');
  EXPECT_EQ(console::cp437_to_unicode(219), U'\u2588');
  EXPECT_EQ(console::cp437_to_unicode(225), U'\u00DF');
  EXPECT_EQ(console::cp437_to_unicode(254), U'\u25A0');
  EXPECT_EQ(console::cp437_to_unicode(255), U'\u00A0');
  EXPECT_EQ(console::cp437_to_utf8(196), "\u2500");
  EXPECT_EQ(console::cp437_to_utf8(171), "\u00BD");
  EXPECT_EQ(console::cp437_to_utf8('x'), "x");
}

TEST(Cp437, PrintableCharactersAreDistinctAndRoundTrip) {
  std::set<char32_t> seen;
  // Starting at 32 keeps code 0, which also maps to a space, out of the distinctness check.
  for (int code = 32; code < 256; ++code) {
    const char32_t c = console::cp437_to_unicode(std::uint8_t(code));
    EXPECT_TRUE(seen.insert(c).second) << code;
    EXPECT_EQ(console::cp437_from_unicode(c), code);
    const std::string utf8 = console::cp437_to_utf8(std::uint8_t(code));
    // decode_utf8 moves position past the one character it reads, so ending at utf8.size() shows
    // each code encodes as exactly one character.
    std::size_t position = 0;
    EXPECT_EQ(console::decode_utf8(utf8, position), c);
    EXPECT_EQ(position, utf8.size());
  }
  // U+20AC has no PC code, so the reverse lookup gives nothing rather than a fallback.
  EXPECT_FALSE(console::cp437_from_unicode(U'\u20AC'));
}

// Units and notes reach the PC screen in its characters; one it has none
// for shows as '?', and a broken sequence ends the text.
TEST(Cp437, UnicodeTextIsShownInPcCharacters) {
  EXPECT_EQ(console::cp437_text_from_utf8("\u00B0C k\u03A9 \u00B5A"), "\xF8" "C k\xEA \xE6" "A");
  EXPECT_EQ(console::cp437_text_from_utf8("5 \u20AC"), "5 ?");
  // The trailing 0xC3 starts a sequence that never completes; the text before it is kept and the
  // rest dropped.
  EXPECT_EQ(console::cp437_text_from_utf8("ok\xC3"), "ok");
}

TEST(PcFont, DrawsEveryPcCharacterWithAGlyphOfItsOwn) {
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  // covered() counts the codes the font supplies a glyph for, and all 256 must be present.
  EXPECT_EQ(glyphs.covered(), 256);
  // Letters, digits, accented letters, lines and blocks are drawn, and
  // double-line box pieces differ from their single-line neighbours.
  for (int code : {int('A'), int('z'), int('0'), int('#'), 130, 134, 143, 149, 179, 186, 196, 201, 205, 218, 176, 178, 219, 220, 223,
                   16, 17, 224, 227, 248}) {
    EXPECT_FALSE(is_blank(glyphs.glyph(std::uint8_t(code)))) << code;
  }
  EXPECT_TRUE(is_blank(glyphs.glyph(' ')));
  EXPECT_TRUE(is_blank(glyphs.glyph(0)));
  std::set<console::Glyph> distinct;
  for (int code = 1; code < 256; ++code) {
    // Code 0 is skipped by the loop start, space and 255 by the test, leaving 253 codes; a set of
    // 253 means no two of them share a glyph.
    if (code != ' ' && code != 255) distinct.insert(glyphs.glyph(std::uint8_t(code)));
  }
  EXPECT_EQ(distinct.size(), 253u);
}

TEST(PcFont, FullBlockAndLowerHalfHaveTheirShapes) {
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  const console::Glyph& full = glyphs.glyph(219);
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](std::uint8_t row) { return row == 0xFF; }));
  const console::Glyph& lower = glyphs.glyph(220);
  // Rows 0 to 7 empty and 8 to 15 full shows a glyph has 16 rows with row 0 at the top.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(lower[std::size_t(row)], row < 8 ? 0x00 : 0xFF) << row;
}

TEST(PcFont, MissingFontDirectoryCannotStart) {
  EXPECT_THROW(platform::load_pc_glyphs("/nonexistent/fonts"), platform::HostUnavailable);
}

TEST(PcFont, RejectsFilesThatAreNotConsoleFonts) {
  EXPECT_FALSE(platform::PsfFont::load("/nonexistent.psf.gz"));
  // This test's own source is a readable file but not a PSF font, and it is rejected just like a
  // missing path.
  EXPECT_FALSE(platform::PsfFont::load(std::string(TEST_SOURCE_DIR) + "/pc_font_test.cpp"));
}

}  // namespace
