#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/data_source.h"

// A data file held in memory that a test grows, cuts or replaces; the reader
// sees each change at its next look, as it would a file on disk.
class MemorySource : public console::DataSource {
 public:
  explicit MemorySource(std::string text = {}) : text_(std::move(text)) {}

  void append(std::string_view more) { coming_ += more; }
  // Another file at the name, or the same one cut short and written anew.
  void replace(std::string text) { replacement_ = std::move(text); }

  Change look() override {
    if (replacement_) {
      text_ = std::move(*replacement_);
      replacement_.reset();
      coming_.clear();
      return Change::started;
    }
    text_ += coming_;
    coming_.clear();
    return Change::none;
  }
  std::uint64_t size() const override { return text_.size(); }
  std::string_view bytes(std::uint64_t offset, std::uint64_t length) override {
    return offset >= text_.size() ? std::string_view() : std::string_view(text_).substr(offset, length);
  }

 private:
  std::string text_;
  std::string coming_;
  std::optional<std::string> replacement_;
};
