#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/dialogues.h"
#include "console/fault.h"
#include "tests/fakes.h"
#include "platform/ports/dev_port_file.h"
#include "platform/ports/linux_ports.h"
#include "platform/host_unavailable.h"
#include "tests/recording_ports.h"
#include "tests/temp_dir.h"

namespace {

using testing_support::RecordingPorts;
using Access = RecordingPorts::Access;

// Port hardware on which every port reads 0x5A.
class Hardware : public board::PortIo {
 public:
  std::uint8_t read_port(std::uint16_t) override { return 0x5A; }
  void write_port(std::uint16_t, std::uint8_t) override {}
};

constexpr std::string_view claimed_sound_card = R"(0000-0cf7 : PCI Bus 0000:00
  0000-001f : dma1
  0230-0233 : MPU-401 UART
  03f8-03ff : serial
)";

// Hardware under the address rules of a machine with a sound card at 560
// but without the guard of the real ports: what the board code itself
// touches.
class UnguardedHardware : public Hardware {
 public:
  UnguardedHardware() : policy_(platform::parse_port_table(claimed_sound_card).claims) {}
  std::optional<std::string> refusal_reason(std::uint16_t base) const override {
    return policy_.refusal_reason(base);
  }

 private:
  platform::PortAddressPolicy policy_;
};

std::unique_ptr<RecordingPorts> recording(board::PortIo& hardware, RecordingPorts*& record) {
  auto ports = std::make_unique<RecordingPorts>(hardware);
  record = ports.get();
  return ports;
}

// The real ports' guard over hardware, with a record of what reaches it.
struct GuardedPorts {
  Hardware hardware;
  RecordingPorts* reached_hardware = nullptr;
  platform::LinuxPorts ports{platform::PortAddressPolicy(platform::parse_port_table(claimed_sound_card).claims),
                         recording(hardware, reached_hardware)};
};

TEST(LinuxPorts, OnlyTheFourPortsAtAUsableBaseReachTheHardware) {
  GuardedPorts guarded;
  for (std::uint16_t port : std::vector<std::uint16_t>{0x300, 0x301, 0x302, 0x303}) EXPECT_EQ(guarded.ports.read_port(port), 0x5A) << port;
  guarded.ports.write_port(0x300, 128);
  const std::vector<Access> reached = {
      {false, 0x300, 0x5A}, {false, 0x301, 0x5A}, {false, 0x302, 0x5A}, {false, 0x303, 0x5A}, {true, 0x300, 128}};
  EXPECT_EQ(guarded.reached_hardware->log, reached);

  // Claimed, reserved, between windows, beyond the switches' reach.
  for (std::uint16_t port : std::vector<std::uint16_t>{0x230, 0x233, 0x3F8, 0x80, 0x304, 0x307, 0x400, 0xFFFF}) {
    EXPECT_EQ(guarded.ports.read_port(port), 0xFF) << port;
    guarded.ports.write_port(port, 1);
  }
  EXPECT_EQ(guarded.reached_hardware->log, reached);
  EXPECT_EQ(guarded.ports.refusal_reason(0x230),
            "Ports not tried: 560 to 563 (230-233 Hex) are in use by MPU-401 UART.");
  EXPECT_FALSE(guarded.ports.refusal_reason(0x300));
}

// The meter's not-found dialogue: at a refused base it says why and the board
// code touches no port; at a usable base the test reaches the hardware (whose status
// byte here says no board) and no reason is given.
TEST(LinuxPorts, PresenceTestAtARefusedBaseTouchesNoPortAndSaysWhy) {
  struct Case {
    std::int16_t base;
    std::string_view not_found;
    std::string_view reason;  // empty: the base is usable
  };
  const Case cases[] = {
      {560, "A Model 627 board was not found at address  560  (230 Hex)",
       "Ports not tried: 560 to 563 (230-233 Hex) are in use by MPU-401 UART."},
      {80, "A Model 627 board was not found at address  80  (50 Hex)",
       "Ports not tried: ports below 256 (100 Hex) are reserved for the system board."},
      {-1, "A Model 627 board was not found at address -1  (FFFF Hex)",
       "Ports not tried: the board's switches give only multiples of 8 up to 1016."},
      {768, "A Model 627 board was not found at address  768  (300 Hex)", ""},
  };
  const std::string exit_prompt = "Enter space to exit program or Esc to re-enter.";
  for (const Case& c : cases) {
    UnguardedHardware hardware;
    RecordingPorts ports(hardware);
    fakes::TestConsole test;
    board::Board board(ports, test.console, board::meter_profile);
    board.variables.base_address = c.base;
    test.host.type(console::KeyEvent::character(' '));
    EXPECT_FALSE(board::ensure_board_present(test.console, board).board_found);
    EXPECT_EQ(ports.log.empty(), !c.reason.empty()) << c.base;
    EXPECT_EQ(test.host.bells, 1);
    std::vector<std::string> expected = {"Testing for presence of A/D board . . .", std::string(c.not_found)};
    if (!c.reason.empty()) expected.emplace_back(c.reason);
    expected.push_back(exit_prompt);
    for (std::size_t row = 1; row <= expected.size(); ++row) {
      const std::string& line = expected[row - 1];
      EXPECT_EQ(test.row_text(static_cast<int>(row)), line + std::string(80 - line.size(), ' ')) << c.base;
    }
  }
}

TEST(DevPortFile, EachPortIsTheByteAtItsOffset) {
  TempDir dir;
  dir.write("ports", std::string(0x400, '\0'));
  std::unique_ptr<board::PortIo> ports = platform::open_dev_port(dir.path("ports"));
  ports->write_port(0x231, 0xA5);
  EXPECT_EQ(ports->read_port(0x231), 0xA5);
  EXPECT_EQ(ports->read_port(0x230), 0x00);
  EXPECT_EQ(dir.read("ports")[0x231], '\xA5');
}

TEST(DevPortFile, AFailedTransferIsADeviceFaultAndAMissingFileEndsTheStart) {
  TempDir dir;
  dir.write("ports", "");
  platform::DevPortFile read_only(open(dir.path("ports").c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_THROW(read_only.read_port(0x230), console::Fault);  // beyond the end
  EXPECT_THROW(read_only.write_port(0x230, 1), console::Fault);
  EXPECT_THROW(platform::open_dev_port(dir.path("absent")), platform::HostUnavailable);
}

}  // namespace
