/*
 * Turns what reading a data file has found into bytes and back: a zero-filled head describing the
 * file and the layout, then the blocks of every recording end to end, then a check of all of that.
 * restore_index accepts the bytes only when the head matches one built now from the same file (its
 * size and a check of its last 64 KiB), the block count fits the length, and the trailing check
 * holds. Only then are the recordings and the reader filled.
 */
#include "record_index/saved_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace record_index {

namespace {

constexpr char index_name[16] = "chartview index";
// The end of a file that a saved index is checked against.
constexpr std::uint64_t last_block_bytes = std::uint64_t{1} << 16;

// Filled from zeros, padding included, so that equal indexes are equal
// bytes.
struct Head {
  char name[16];
  std::uint32_t block_bytes;
  std::uint32_t position_bytes;
  std::uint64_t file_bytes;
  std::uint64_t last_block_check;
  DataReader::Position position;
  std::int64_t unreadable_lines;
  std::uint64_t blocks;
};
// Copying Head and Block to and from the byte string with memcpy is only valid for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<Head> && std::is_trivially_copyable_v<Block>);

template <typename T>
void append_raw(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The head an index of the file as it stands now has, blocks and reading
// left out.
Head head_for(console::DataSource& source) {
  Head head;
  std::memset(static_cast<void*>(&head), 0, sizeof head);
  std::memcpy(head.name, index_name, sizeof head.name);
  head.block_bytes = sizeof(Block);
  head.position_bytes = sizeof(DataReader::Position);
  head.file_bytes = source.size();
  // A file shorter than 64 KiB is checked whole. A 1 MiB file is checked from byte 1 MiB - 64 KiB
  // to its end. An empty file gives the check of no bytes.
  const std::uint64_t last = std::min(head.file_bytes, last_block_bytes);
  head.last_block_check = check_of(source.bytes(head.file_bytes - last, last));
  return head;
}

bool same_file_and_layout(const Head& saved, const Head& now) {
  return std::memcmp(saved.name, now.name, sizeof now.name) == 0 && saved.block_bytes == now.block_bytes &&
         saved.position_bytes == now.position_bytes && saved.file_bytes == now.file_bytes &&
         saved.last_block_check == now.last_block_check;
}

}  // namespace

std::uint64_t check_of(std::string_view bytes) {
  std::uint64_t check = 14695981039346656037u;
  for (const char c : bytes) {
    // Each byte is taken as unsigned, so bytes above 127 give the same check whether char is
    // signed or not.
    check ^= static_cast<unsigned char>(c);
    check *= 1099511628211u;
  }
  return check;
}

std::string saved_index(const Recordings& recordings, const DataReader& reader, console::DataSource& source) {
  Head head = head_for(source);
  head.position = reader.position();
  head.unreadable_lines = recordings.unreadable_lines();
  for (const Recording& recording : recordings.all()) head.blocks += recording.blocks().size();
  std::string bytes;
  bytes.reserve(sizeof head + head.blocks * sizeof(Block) + sizeof(std::uint64_t));
  append_raw(bytes, head);
  for (const Recording& recording : recordings.all()) {
    bytes.append(reinterpret_cast<const char*>(recording.blocks().data()), recording.blocks().size() * sizeof(Block));
  }
  append_raw(bytes, check_of(bytes));
  return bytes;
}

bool restore_index(std::string_view saved, Recordings& recordings, DataReader& reader, console::DataSource& source) {
  Head head;
  std::uint64_t check = 0;
  // Bytes shorter than a head plus a check cannot be an index, and the memcpy calls below would
  // read past their end.
  if (saved.size() < sizeof head + sizeof check) return false;
  std::memcpy(&head, saved.data(), sizeof head);
  std::memcpy(&check, saved.data() + saved.size() - sizeof check, sizeof check);
  const std::string_view checked = saved.substr(0, saved.size() - sizeof check);
  const std::size_t block_bytes = checked.size() - sizeof head;
  // With three blocks saved, checked holds sizeof head plus exactly three blocks. A stray byte, or
  // a count that disagrees with the head, rejects the index. Nothing is written before every test
  // passes, so false leaves the recordings and the reader untouched.
  if (!same_file_and_layout(head, head_for(source)) || block_bytes % sizeof(Block) != 0 ||
      head.blocks != block_bytes / sizeof(Block) || check_of(checked) != check) {
    return false;
  }
  IndexedLines lines;
  lines.blocks.resize(head.blocks);
  std::memcpy(lines.blocks.data(), checked.data() + sizeof head, head.blocks * sizeof(Block));
  lines.unreadable_lines = head.unreadable_lines;
  recordings.add(lines);
  reader.resume(head.position);
  return true;
}

}  // namespace record_index
