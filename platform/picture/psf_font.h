#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/host_interface.h"

namespace platform {

// An 8x16 console font (PSF1 or PSF2, gzip-compressed or plain) with the
// table that says which characters each glyph shows.
class PsfFont {
 public:
  // None when the file cannot be read, is not an 8x16 font, or has no
  // character table.
  static std::optional<PsfFont> load(const std::string& path);

  // The glyph that shows the character, or null when the font has none.
  const console::Glyph* find(char32_t character) const;

 private:
  PsfFont(std::vector<console::Glyph> glyphs, std::unordered_map<char32_t, std::size_t> glyph_of_character)
      : glyphs_(std::move(glyphs)), glyph_of_character_(std::move(glyph_of_character)) {}

  std::vector<console::Glyph> glyphs_;
  std::unordered_map<char32_t, std::size_t> glyph_of_character_;
};

// The 256 PC characters drawn with console fonts: each character from the
// first font that has a glyph of its own for it; the others are blank.
class PsfGlyphSource : public console::GlyphSource {
 public:
  explicit PsfGlyphSource(const std::vector<PsfFont>& fonts);
  const console::Glyph& glyph(std::uint8_t character) const override;
  // How many of the 256 PC characters the fonts draw.
  int covered() const { return covered_; }

 private:
  std::vector<console::Glyph> glyphs_;
  int covered_ = 0;
};

inline constexpr const char* console_font_directory = "/usr/share/consolefonts";

// The PC characters drawn from the installed VGA-style console fonts;
// throws HostUnavailable when none is installed.
PsfGlyphSource load_pc_glyphs(const std::string& directory = console_font_directory);

}  // namespace platform
