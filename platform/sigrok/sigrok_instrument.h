#pragma once

#include <libsigrok/libsigrok.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/instrument.h"
#include "platform/sigrok/analog_packet.h"
#include "platform/sigrok/device_choice.h"
#include "platform/sigrok/sample_handoff.h"

namespace platform {

// An instrument libsigrok drives. Its session runs on a thread of its own,
// which hands each channel's samples, with what they measure, to a
// SampleHandoff; the
// program reads them from there and never waits for the device.
class SigrokInstrument final : public board::Instrument {
 public:
  // See open_sigrok_instrument.
  explicit SigrokInstrument(const DeviceChoice& choice);
  ~SigrokInstrument() override;
  SigrokInstrument(const SigrokInstrument&) = delete;
  SigrokInstrument& operator=(const SigrokInstrument&) = delete;

  void select_channel(std::int16_t channel) override { selected_ = channel; }
  board::Reading read_selected_channel(std::int16_t points) override;
  quantities::ChannelMeaning channel_meaning(std::int16_t channel) override;
  std::string description() const override { return description_; }
  int channel_count() const override { return static_cast<int>(channels_.size()); }
  std::optional<std::string> start() override;
  void restart_readings() override;
  bool sample_waiting(std::int16_t channel) override;
  double quiet_seconds(double reader_interval) const override;
  std::optional<std::string> failure(double reader_interval) override;

 private:
  // A configuration key the --board value sets, and where: the device (no group) or
  // the groups of the chosen channels that offer it.
  struct Setting {
    const sr_key_info* key;
    std::string text;
    std::vector<const sr_channel_group*> groups;
  };

  void choose_channels();
  void place_settings();
  std::optional<std::string> open_and_set_up();
  std::optional<std::string> apply_settings();
  std::optional<double> read_sample_interval();
  std::optional<std::string> first_samples();
  // A failure or an end, whatever the quiet time; named as failure() names it.
  std::optional<std::string> ended() const;
  std::optional<std::string> named(const std::optional<std::string>& failed) const;
  void stop_session();
  void run_session(std::promise<int>& started);
  // The session thread's side.
  static void on_packet(const sr_dev_inst* device, const sr_datafeed_packet* packet, void* instrument);
  void take_analog(const sr_datafeed_analog& analog);
  int channel_index(const sr_channel* channel) const;

  DeviceChoice choice_;
  sr_dev_driver* driver_ = nullptr;
  sr_dev_inst* device_ = nullptr;
  std::string description_;
  std::vector<sr_channel*> channels_;
  std::vector<Setting> settings_;
  std::optional<double> sample_interval_;
  bool open_ = false;
  std::int16_t selected_ = 0;

  sr_session* session_ = nullptr;
  std::thread session_thread_;
  std::atomic<bool> session_over_{false};
  std::unique_ptr<SampleHandoff> handoff_;
  sigrok::AnalogPacketReader packet_reader_;  // the session thread's own
};

}  // namespace platform
