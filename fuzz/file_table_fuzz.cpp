// The file table on files held in memory, driven by opens, writes, line
// ends and closes. Every file ends with exactly the bytes written to it
// since it was opened.
//
// Input: the old contents of OLD.DAT on the first line (a final ~ stands
// for an end-of-file mark), then one command a line: "o<number> <name>"
// opens, "w<number> <text>" writes, "e<number>" ends a line, "t<seconds>"
// lets time pass, "c" closes every file.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "console/fault.h"
#include "console/file_name.h"
#include "console/file_table.h"
#include "tests/fakes.h"

namespace {

// Appending starts over the first end-of-file mark among a file's last
// bytes and leaves the bytes after it, so a file holds marks only at its
// end: old contents may end with one, written text holds none.
constexpr char end_of_file_mark = 26;

std::string without_marks(std::string_view text) {
  std::string kept(text);
  std::replace(kept.begin(), kept.end(), end_of_file_mark, ' ');
  return kept;
}

struct Command {
  char kind = 'c';
  int number = 0;
  std::string_view argument;
};

Command command_of(std::string_view line) {
  Command command;
  if (line.empty()) return command;
  command.kind = line[0];
  const char* end = line.data() + line.size();
  const char* after = std::from_chars(line.data() + 1, end, command.number).ptr;
  if (after != end) ++after;  // the blank after the number
  command.argument = std::string_view(after, static_cast<std::size_t>(end - after));
  return command;
}

class TableRun {
 public:
  explicit TableRun(std::string_view old_contents) : table_(files_, [this] { return seconds_; }) {
    files_.set_contents("OLD.DAT", old_contents);
  }

  void carry_out(const Command& command) {
    try {
      switch (command.kind) {
        case 'o':
          table_.open_for_append(command.argument, command.number);
          written_[command.number] = {console::host_path(command.argument), ""};
          break;
        case 'w': {
          const std::string text = without_marks(command.argument);
          table_.write_text(command.number, text);
          written_[command.number].bytes += text;
          break;
        }
        case 'e':
          table_.write_line_end(command.number);
          written_[command.number].bytes += "\r\n";
          break;
        case 't':
          seconds_ += command.number;
          break;
        default:
          close();
          break;
      }
    } catch (const console::Fault&) {
    }
  }

  // Closes every file and holds each to what was written to it.
  void close() {
    table_.close_all();
    for (const auto& [number, file] : written_) {
      const std::string contents = files_.contents(file.path);
      if (!contents.ends_with(file.bytes)) std::abort();
    }
    written_.clear();
  }

 private:
  struct Written {
    std::string path;
    std::string bytes;
  };

  fakes::FakeFileSystem files_;
  double seconds_ = 0.0;
  console::FileTable table_;
  std::map<int, Written> written_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t line_end = std::min(input.find('\n'), input.size());
  std::string old_contents = without_marks(input.substr(0, line_end));
  if (old_contents.ends_with('~')) old_contents.back() = end_of_file_mark;
  TableRun run(old_contents);
  while (line_end < input.size()) {
    input.remove_prefix(line_end + 1);
    line_end = std::min(input.find('\n'), input.size());
    run.carry_out(command_of(input.substr(0, line_end)));
  }
  run.close();
  return 0;
}
