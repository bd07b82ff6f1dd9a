#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/desktop.h"
#include "tests/png_file.h"

// Pictures of a program's screen taken with its own Print Screen key, which
// saves a new PNG file into the program's folder each time.
class ProgramScreenshots {
 public:
  ProgramScreenshots(const desktop::VirtualDisplay& display, std::string window, std::filesystem::path folder)
      : display_(display), window_(std::move(window)), folder_(std::move(folder)) {}

  std::optional<Png> take() {
    using namespace std::chrono_literals;
    if (!display_.press_keys(window_, {"Print"})) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (entry.path().extension() != ".png" || seen_.count(entry.path())) continue;
        if (auto png = read_png(entry.path().string())) {
          seen_.insert(entry.path());
          last_file_ = entry.path().filename().string();
          return png;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  const std::string& last_file() const { return last_file_; }

  // Takes pictures until one shows what is wanted; the last one taken.
  std::optional<Png> take_until(const std::function<bool(const Png&)>& wanted, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<Png> png;
    while (std::chrono::steady_clock::now() < deadline) {
      png = take();
      if (png && wanted(*png)) break;
    }
    return png;
  }

 private:
  const desktop::VirtualDisplay& display_;
  std::string window_;
  std::filesystem::path folder_;
  std::set<std::filesystem::path> seen_;
  std::string last_file_;
};
