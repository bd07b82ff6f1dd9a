#include "platform/picture/psf_font.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "console/cp437.h"
#include "platform/host_unavailable.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib reads gzip files and plain files alike.
std::optional<Bytes> read_file(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Bytes bytes;
  std::array<std::uint8_t, 16384> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), unsigned(chunk.size()))) > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  const bool failed = got < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::uint32_t little_endian32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

struct FontParts {
  std::vector<console::Glyph> glyphs;
  std::unordered_map<char32_t, std::size_t> glyph_of_character;
};

constexpr std::size_t glyph_bytes = 16;

bool read_glyphs(const Bytes& bytes, std::size_t at, std::size_t count, FontParts& parts) {
  if (at + count * glyph_bytes > bytes.size()) return false;
  parts.glyphs.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(parts.glyphs[i].data(), bytes.data() + at + i * glyph_bytes, glyph_bytes);
  }
  return true;
}

// The first glyph listed for a character wins.
void note_character(FontParts& parts, char32_t character, std::size_t glyph) {
  parts.glyph_of_character.try_emplace(character, glyph);
}

// PSF1 table: per glyph, 16-bit characters up to 0xFFFF; 0xFFFE starts the
// glyph's multi-character sequences, which a single PC character never needs.
std::optional<FontParts> parse_psf1(const Bytes& bytes) {
  constexpr std::uint8_t has_512_glyphs = 0x01, has_table = 0x02, has_sequences = 0x04;
  const std::uint8_t mode = bytes[2];
  if (bytes[3] != glyph_bytes || !(mode & (has_table | has_sequences))) return std::nullopt;
  FontParts parts;
  const std::size_t count = (mode & has_512_glyphs) ? 512 : 256;
  if (!read_glyphs(bytes, 4, count, parts)) return std::nullopt;
  std::size_t at = 4 + count * glyph_bytes;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequences = false;
    for (;; at += 2) {
      if (at + 2 > bytes.size()) return std::nullopt;
      const auto unit = char32_t(bytes[at] | bytes[at + 1] << 8);
      if (unit == 0xFFFF) break;
      if (unit == 0xFFFE) in_sequences = true;
      if (!in_sequences) note_character(parts, unit, glyph);
    }
    at += 2;
  }
  return parts;
}

// PSF2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences.
std::optional<FontParts> parse_psf2(const Bytes& bytes) {
  constexpr std::uint32_t has_table = 0x01;
  if (bytes.size() < 32) return std::nullopt;
  const std::uint32_t header_size = little_endian32(bytes, 8), flags = little_endian32(bytes, 12);
  const std::uint32_t count = little_endian32(bytes, 16), char_size = little_endian32(bytes, 20);
  const std::uint32_t height = little_endian32(bytes, 24), width = little_endian32(bytes, 28);
  if (char_size != glyph_bytes || height != 16 || width != 8 || !(flags & has_table) || count > 65536) {
    return std::nullopt;
  }
  FontParts parts;
  if (!read_glyphs(bytes, header_size, count, parts)) return std::nullopt;
  const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t at = header_size + std::size_t(count) * glyph_bytes;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequences = false;
    while (true) {
      if (at >= bytes.size()) return std::nullopt;
      if (bytes[at] == 0xFF) break;
      if (bytes[at] == 0xFE) {
        in_sequences = true;
        ++at;
        continue;
      }
      std::optional<char32_t> character = console::decode_utf8(table, at);
      if (!character) return std::nullopt;
      if (!in_sequences) note_character(parts, *character, glyph);
    }
    ++at;
  }
  return parts;
}

// VGA-style fonts of the console-setup package. The first draws all but six
// PC characters with glyphs of their own; the second, a smaller font, draws
// the letters among those six (and stands in single-line corners for
// double-line ones, which the glyph check below refuses).
constexpr std::array<const char*, 2> pc_fonts = {"FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz"};

// The characters that may show a PC character, in the order they are looked
// for: the fonts draw the two pointers only under their triangle codes.
std::vector<char32_t> characters_showing(std::uint8_t code) {
  constexpr std::uint8_t right_pointer = 16, left_pointer = 17;
  if (code == right_pointer) return {console::cp437_to_unicode(code), U'\u25B6'};
  if (code == left_pointer) return {console::cp437_to_unicode(code), U'\u25C0'};
  return {console::cp437_to_unicode(code)};
}

using GlyphChoice = std::array<const console::Glyph*, 256>;

// The glyph the font gives each PC character; null where it has none, or
// where the glyph also shows another PC character (a stand-in, such as a
// single-line corner drawn for a double-line one).
GlyphChoice own_glyphs(const PsfFont& font) {
  GlyphChoice chosen{};
  std::map<const console::Glyph*, std::set<char32_t>> shown_by;
  for (int code = 0; code < 256; ++code) {
    for (char32_t character : characters_showing(std::uint8_t(code))) {
      if (const console::Glyph* found = font.find(character)) {
        chosen[std::size_t(code)] = found;
        shown_by[found].insert(console::cp437_to_unicode(std::uint8_t(code)));
        break;
      }
    }
  }
  for (const console::Glyph*& glyph : chosen) {
    if (glyph && shown_by[glyph].size() > 1) glyph = nullptr;
  }
  return chosen;
}

}  // namespace

std::optional<PsfFont> PsfFont::load(const std::string& path) {
  std::optional<Bytes> bytes = read_file(path);
  if (!bytes || bytes->size() < 4) return std::nullopt;
  std::optional<FontParts> parts;
  if ((*bytes)[0] == 0x36 && (*bytes)[1] == 0x04) {
    parts = parse_psf1(*bytes);
  } else if (little_endian32(*bytes, 0) == 0x864AB572) {
    parts = parse_psf2(*bytes);
  }
  if (!parts) return std::nullopt;
  return PsfFont(std::move(parts->glyphs), std::move(parts->glyph_of_character));
}

const console::Glyph* PsfFont::find(char32_t character) const {
  auto found = glyph_of_character_.find(character);
  return found == glyph_of_character_.end() ? nullptr : &glyphs_[found->second];
}

PsfGlyphSource::PsfGlyphSource(const std::vector<PsfFont>& fonts) : glyphs_(256) {
  std::vector<bool> drawn(256, false);
  for (const PsfFont& font : fonts) {
    const GlyphChoice own = own_glyphs(font);
    for (std::size_t code = 0; code < 256; ++code) {
      if (drawn[code] || !own[code]) continue;
      glyphs_[code] = *own[code];
      drawn[code] = true;
      ++covered_;
    }
  }
}

const console::Glyph& PsfGlyphSource::glyph(std::uint8_t character) const { return glyphs_[character]; }

PsfGlyphSource load_pc_glyphs(const std::string& directory) {
  std::vector<PsfFont> fonts;
  for (const char* name : pc_fonts) {
    if (std::optional<PsfFont> font = PsfFont::load(directory + "/" + name)) fonts.push_back(std::move(*font));
  }
  if (fonts.empty()) {
    throw HostUnavailable("no 8x16 console font found in " + directory + " (install console-setup-linux)");
  }
  return PsfGlyphSource(fonts);
}

}  // namespace platform
