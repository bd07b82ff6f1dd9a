#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/data_source.h"

namespace outlets::ship {

// Which data file a position belongs to, by its content: a hash of its first
// bytes up to the position (at most head_span of them), of the bytes just
// before the position
// (up to tail_span) and of the events file's first line, which names the
// first recording's wall-clock start. A file cut short, or another put at
// its name, does not match, however alike its inode or its first records.
struct FileIdentity {
  std::uint64_t head_bytes = 0;
  std::uint64_t head_hash = 0;
  std::uint64_t tail_hash = 0;
  std::uint64_t events_head_hash = 0;
  bool operator==(const FileIdentity&) const = default;
};

inline constexpr std::uint64_t head_span = 4096;
inline constexpr std::uint64_t tail_span = 256;

// Where shipping stands: the end of the last data file record, and of the
// last events file line, that the store acknowledged.
struct Checkpoint {
  FileIdentity identity;
  std::uint64_t data_offset = 0;
  std::uint64_t events_offset = 0;
  bool operator==(const Checkpoint&) const = default;
};

std::uint64_t content_hash(std::string_view bytes);

// The identity of the data file, positioned at `data_offset`, beside the
// events file whose first line is given.
FileIdentity identity_at(console::DataSource& data, std::uint64_t data_offset, std::string_view events_first_line);

// NAME.ship for the data file NAME.
inline std::string checkpoint_path(const std::string& data_file_path) { return data_file_path + ".ship"; }

std::string checkpoint_text(const Checkpoint& checkpoint);
// None when the text is not a checkpoint's.
std::optional<Checkpoint> parse_checkpoint(std::string_view text);

// The checkpoint kept at path; none when there is none or it cannot be read.
std::optional<Checkpoint> load_checkpoint(const std::string& path);
// Replaces the checkpoint at path with this one: written beside it, made
// durable, renamed into place and the rename made durable. Throws
// std::runtime_error naming the file when it cannot be.
void keep_checkpoint(const std::string& path, const Checkpoint& checkpoint);

}  // namespace outlets::ship
