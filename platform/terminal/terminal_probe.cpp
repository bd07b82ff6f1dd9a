/*
 * Queries the terminal directly, before ncurses owns it. ask_device_attributes saves the terminal
 * settings, turns off line editing and echo, sends the attributes request, gathers the reply for
 * up to 300 ms, then restores the saved settings. cell_pixels divides the window's pixel size by
 * its cell counts.
 */
#include "platform/terminal/terminal_probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace platform {
namespace {

constexpr auto reply_wait = std::chrono::milliseconds(300);

// Reads until the reply's final "c" or until the wait is over.
std::string read_reply(int input_fd) {
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + reply_wait;
  // Reading stops at the first 'c' anywhere in what has arrived; bytes that came in the same read
  // after it stay in the reply.
  while (reply.find('c') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{input_fd, POLLIN, 0};
    if (poll(&ready, 1, int(left.count())) <= 0) break;
    char buffer[64];
    const ssize_t got = read(input_fd, buffer, sizeof buffer);
    if (got <= 0) break;
    reply.append(buffer, std::size_t(got));
  }
  return reply;
}

}  // namespace

std::string ask_device_attributes(int input_fd, int output_fd) {
  termios saved{};
  if (tcgetattr(input_fd, &saved) != 0) return {};
  termios quiet = saved;
  quiet.c_lflag &= ~tcflag_t(ICANON | ECHO);
  // With VMIN and VTIME at zero, read never blocks; poll alone does the waiting.
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(input_fd, TCSANOW, &quiet);
  constexpr char request[] = "\x1b[c";
  std::string reply;
  // If the request is not written whole, the reply stays empty, but the saved settings are still
  // restored.
  if (write(output_fd, request, sizeof request - 1) == ssize_t(sizeof request - 1)) reply = read_reply(input_fd);
  tcsetattr(input_fd, TCSANOW, &saved);
  return reply;
}

CellPixels cell_pixels(int fd) {
  winsize size{};
  // Zero columns or rows would divide by zero, so they give the zero size, as a failed ioctl does.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  // For example, 800 pixels across 100 columns gives a width of 8. A terminal that reports no
  // pixels gives 0, which room_needed treats as unknown.
  return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

}  // namespace platform
