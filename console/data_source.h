#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace console {

// A file that is only read, as the host holds it, so that any part of it
// can be read again, however large the file, without a copy being kept.
class DataSource {
 public:
  enum class Change {
    none,     // the same bytes as before, perhaps more of them
    started,  // a new file stands at the name, or the file was cut short
              // or written again: everything read before is void
  };

  virtual ~DataSource() = default;

  // Looks at the file again, as one that a recording may be appending to.
  virtual Change look() = 0;
  // The bytes known since the last look.
  virtual std::uint64_t size() const = 0;
  // The bytes from offset, at most length of them (fewer when the file was
  // cut short since the last look); valid until the next call of bytes or
  // look.
  virtual std::string_view bytes(std::uint64_t offset, std::uint64_t length) = 0;
  // The same bytes copied into `into`, returning how many there were: a
  // reader that keeps them while it reads more calls this, from another
  // thread if it likes while nothing else is called on the source. It may
  // end what bytes returned before.
  virtual std::size_t copy(std::uint64_t offset, std::uint64_t length, char* into) {
    const std::string_view got = bytes(offset, length);
    if (!got.empty()) std::memcpy(into, got.data(), got.size());
    return got.size();
  }
};

// Where an export's bytes go, in order; write throws std::runtime_error when
// they cannot go there.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace console
