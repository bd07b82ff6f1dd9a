#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace console {

// The exact messages of the fault report.
namespace fault_message {
inline constexpr std::string_view illegal_function_call = "Illegal function call";
inline constexpr std::string_view overflow = "Overflow";
inline constexpr std::string_view bad_file_name_or_number = "Bad file name or number";
inline constexpr std::string_view file_already_open = "File already open";
inline constexpr std::string_view device_io_error = "Device I/O error";
inline constexpr std::string_view disk_full = "Disk full";
inline constexpr std::string_view bad_file_name = "Bad file name";
inline constexpr std::string_view too_many_files = "Too many files";
inline constexpr std::string_view device_unavailable = "Device unavailable";
inline constexpr std::string_view permission_denied = "Permission denied";
inline constexpr std::string_view disk_not_ready = "Disk not ready";
inline constexpr std::string_view path_file_access_error = "Path/File access error";
inline constexpr std::string_view path_not_found = "Path not found";
inline constexpr std::string_view unprintable_error = "Unprintable error";
}  // namespace fault_message

// An error that ends the program through the fault report.
class Fault : public std::exception {
 public:
  explicit Fault(std::string_view message) : message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The user (or the host, on a signal or an exhausted key script) asked the
// program to stop: ends with "*Break*".
class UserBreak : public std::exception {
 public:
  const char* what() const noexcept override { return "*Break*"; }
};

// How an ended program fared: a program that ends because it cannot go on
// (a display without the chart mode) ends as quietly as at the user's wish,
// but the system is told that it failed.
enum class ProgramOutcome { success, failure };

// The program's ordinary end: files closed, no message.
class ProgramEnd : public std::exception {
 public:
  explicit ProgramEnd(ProgramOutcome outcome = ProgramOutcome::success) : outcome_(outcome) {}
  const char* what() const noexcept override { return "end of program"; }
  ProgramOutcome outcome() const { return outcome_; }

 private:
  ProgramOutcome outcome_;
};

}  // namespace console
