#include "platform/sigrok/sigrok_instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "console/usage_error.h"
#include "platform/signals/termination.h"
#include "platform/signals/wake_up.h"
#include "platform/sigrok/device_scan.h"
#include "platform/sigrok/sigrok_input.h"
#include "platform/sigrok/sigrok_library.h"

namespace platform {

using namespace sigrok;

namespace {

// A device that gives no sample rate (most meters) is taken to read at
// least once a second.
constexpr double unknown_sample_interval = 1.0;
// Drivers hand their samples over in buffers, the demo device every 100 ms:
// a faster device still counts its silence in steps of this.
constexpr double shortest_delivery_interval = 0.1;
// A device may take a while to give its first sample after its start (a
// meter's first measurement): at least this long.
constexpr double first_sample_allowance = 5.0;

std::string names(const std::vector<sr_channel*>& channels) {
  std::string text;
  for (const sr_channel* channel : channels) text += (text.empty() ? "" : " ") + std::string(channel->name);
  return text;
}

}  // namespace

SigrokInstrument::SigrokInstrument(const DeviceChoice& choice) : choice_(choice), driver_(chosen_driver(choice)) {
  const std::vector<sr_dev_inst*> devices = scan_devices(driver_, choice);
  if (devices.empty()) {
    const std::string said = last_message();
    throw std::runtime_error("sigrok:" + choice.text + ": no device found" + (said.empty() ? "" : " (" + said + ")"));
  }
  device_ = devices.front();
  const std::string conn = connection(device_);
  description_ = choice.driver + " " + vendor_and_model(device_) + (conn.empty() ? "" : " at " + conn);
  choose_channels();
  place_settings();
  if (const auto refusal = open_and_set_up()) throw std::runtime_error(*refusal);
}

SigrokInstrument::~SigrokInstrument() {
  stop_session();
  if (open_) sr_dev_close(device_);
}

void SigrokInstrument::choose_channels() {
  if (choice_.channels.empty()) {
    channels_ = analog_channels(device_);
    if (channels_.size() > most_channels) channels_.resize(most_channels);
    if (channels_.empty()) throw std::runtime_error(description_ + " has no analog channel");
    return;
  }
  for (const std::string& name : choice_.channels) {
    sr_channel* channel = channel_named(device_, name);
    if (!channel) {
      throw std::runtime_error(description_ + " has no channel " + name + " (analog: " +
                               names(analog_channels(device_)) + ")");
    }
    if (channel->type != SR_CHANNEL_ANALOG) {
      throw std::runtime_error(description_ + " channel " + name + " is not analog");
    }
    channels_.push_back(channel);
  }
}

// Each key is set where the device takes it: on the device itself, or on
// the channel groups of the chosen channels that offer it.
void SigrokInstrument::place_settings() {
  for (const auto& [name, text] : choice_.settings) {
    if (is_scan_key(driver_, name)) continue;
    const sr_key_info* key = config_key(name);
    if (!key) throw console::UsageError("sigrok:" + choice_.driver + " takes no key '" + name + "'");
    Setting setting{key, text, {}};
    if (!offers(device_, nullptr, key->key, SR_CONF_SET)) {
      for (const sr_channel* channel : channels_) {
        for (const sr_channel_group* group : groups_of(device_, channel)) {
          const bool placed = std::find(setting.groups.begin(), setting.groups.end(), group) != setting.groups.end();
          if (!placed && offers(device_, group, key->key, SR_CONF_SET)) setting.groups.push_back(group);
        }
      }
      if (setting.groups.empty()) {
        throw console::UsageError("sigrok:" + choice_.driver + " takes no key '" + name + "'");
      }
    }
    GVariant* value = value_of(*key, text);
    if (!value) throw console::UsageError("sigrok:" + choice_.driver + " cannot take " + name + "=" + text);
    g_variant_unref(g_variant_ref_sink(value));
    settings_.push_back(setting);
  }
}

std::optional<std::string> SigrokInstrument::open_and_set_up() {
  const int opened = sr_dev_open(device_);
  if (opened != SR_OK) return description_ + " cannot be opened: " + reason(opened);
  open_ = true;
  for (GSList* l = sr_dev_inst_channels_get(device_); l; l = l->next) {
    auto* channel = static_cast<sr_channel*>(l->data);
    const bool chosen = std::find(channels_.begin(), channels_.end(), channel) != channels_.end();
    sr_dev_channel_enable(channel, chosen ? TRUE : FALSE);
  }
  const std::optional<std::string> refusal = apply_settings();
  if (refusal) {
    sr_dev_close(device_);
    open_ = false;
    return refusal;
  }
  sample_interval_ = read_sample_interval();
  return std::nullopt;
}

std::optional<std::string> SigrokInstrument::apply_settings() {
  for (const Setting& setting : settings_) {
    const std::vector<const sr_channel_group*> places =
        setting.groups.empty() ? std::vector<const sr_channel_group*>{nullptr} : setting.groups;
    for (const sr_channel_group* group : places) {
      const int result = sr_config_set(device_, group, setting.key->key, value_of(*setting.key, setting.text));
      if (result != SR_OK) {
        return description_ + " refuses " + setting.key->id + "=" + setting.text + ": " + reason(result);
      }
    }
  }
  const int committed = sr_config_commit(device_);
  if (committed != SR_OK) return description_ + " refuses its settings: " + reason(committed);
  return std::nullopt;
}

std::optional<double> SigrokInstrument::read_sample_interval() {
  if (!offers(device_, nullptr, SR_CONF_SAMPLERATE, SR_CONF_GET)) return std::nullopt;
  GVariant* value = nullptr;
  if (sr_config_get(driver_, device_, nullptr, SR_CONF_SAMPLERATE, &value) != SR_OK || !value) return std::nullopt;
  const guint64 rate = g_variant_get_uint64(value);
  g_variant_unref(value);
  if (rate == 0) return std::nullopt;
  return 1.0 / static_cast<double>(rate);
}

std::optional<std::string> SigrokInstrument::start() {
  if (session_thread_.joinable() && !session_over_) return std::nullopt;
  stop_session();
  if (!open_) {
    if (auto refusal = open_and_set_up()) return refusal;
  }
  handoff_ = std::make_unique<SampleHandoff>(wake_up_waits);
  session_over_ = false;
  sr_session_new(context(), &session_);
  sr_session_dev_add(session_, device_);
  sr_session_datafeed_callback_add(session_, on_packet, this);
  std::promise<int> started;
  std::future<int> result = started.get_future();
  session_thread_ = std::thread([this, &started] { run_session(started); });
  const int outcome = result.get();
  if (outcome != SR_OK) {
    stop_session();
    return description_ + " cannot start: " + reason(outcome);
  }
  return first_samples();
}

// Waits for the first sample of every channel, so that no scan reads a
// value no sample gave: woken by each first sample, a failure, an end or a
// termination signal, and for the device's quiet time at most (which a
// termination signal leaves to the program's next wait to act on).
std::optional<std::string> SigrokInstrument::first_samples() {
  const double quiet = std::max(quiet_seconds(0.0), first_sample_allowance);
  const auto deadline = SampleHandoff::Clock::now() + std::chrono::duration_cast<SampleHandoff::Clock::duration>(
                                                          std::chrono::duration<double>(quiet));
  std::optional<std::string> why;
  for (;;) {
    if (handoff_->first_samples_came(channel_count())) return std::nullopt;
    why = ended();
    const auto now = SampleHandoff::Clock::now();
    if (why || now >= deadline || termination_requested()) break;
    wait_for_input_or_wake_up(-1, deadline - now);
  }
  stop_session();
  if (why) return why;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3g s", quiet);
  return description_ + " sent no sample within " + std::string(seconds) + " of its start";
}

// libsigrok's session, started and run on this thread until it stops: at
// the device's end (a limit reached, unplugged) or at stop_session.
void SigrokInstrument::run_session(std::promise<int>& started) {
  const int outcome = sr_session_start(session_);
  started.set_value(outcome);
  if (outcome == SR_OK) sr_session_run(session_);
  handoff_->end(description_ + " stopped sending samples (ended or unplugged)");
  session_over_ = true;
}

void SigrokInstrument::stop_session() {
  if (!session_thread_.joinable()) return;
  sr_session_stop(session_);
  session_thread_.join();
  sr_session_destroy(session_);
  session_ = nullptr;
  // A device whose session ended by itself may have gone: it is opened
  // afresh for the next start.
  if (open_) sr_dev_close(device_);
  open_ = false;
}

void SigrokInstrument::on_packet(const sr_dev_inst* /*device*/, const sr_datafeed_packet* packet, void* instrument) {
  auto* self = static_cast<SigrokInstrument*>(instrument);
  if (packet->type == SR_DF_ANALOG) self->take_analog(*static_cast<const sr_datafeed_analog*>(packet->payload));
}

int SigrokInstrument::channel_index(const sr_channel* channel) const {
  const auto at = std::find(channels_.begin(), channels_.end(), channel);
  return at == channels_.end() ? -1 : static_cast<int>(at - channels_.begin());
}

// Each packet says what its samples measure: a meter's switch may change it
// from one packet to the next.
void SigrokInstrument::take_analog(const sr_datafeed_analog& analog) {
  packet_reader_.read(analog, [this](const sigrok::ChannelSamples& samples) {
    const int index = channel_index(samples.channel);
    if (index < 0) return;
    handoff_->measure(index, samples.meaning);
    handoff_->give(index, samples.values);
  });
}

board::Reading SigrokInstrument::read_selected_channel(std::int16_t /*points*/) {
  if (!handoff_) return {.stale = true};
  return handoff_->take(selected_);
}

quantities::ChannelMeaning SigrokInstrument::channel_meaning(std::int16_t channel) {
  if (!handoff_) return {};
  return handoff_->meaning(channel);
}

void SigrokInstrument::restart_readings() {
  if (handoff_) handoff_->restart();
}

bool SigrokInstrument::sample_waiting(std::int16_t channel) { return handoff_ && handoff_->sample_waiting(channel); }

double SigrokInstrument::quiet_seconds(double reader_interval) const {
  const double own_interval = std::max(sample_interval_.value_or(unknown_sample_interval), shortest_delivery_interval);
  return quiet_intervals * std::max(reader_interval, own_interval);
}

std::optional<std::string> SigrokInstrument::failure(double reader_interval) {
  if (!handoff_) return std::nullopt;
  return named(handoff_->failure(std::chrono::duration<double>(quiet_seconds(reader_interval))));
}

std::optional<std::string> SigrokInstrument::ended() const {
  return named(handoff_->failure(std::chrono::duration<double>(std::numeric_limits<double>::infinity())));
}

std::optional<std::string> SigrokInstrument::named(const std::optional<std::string>& failed) const {
  if (!failed) return std::nullopt;
  return failed->starts_with(description_) ? *failed : description_ + " " + *failed;
}

bool sigrok_available() { return true; }

std::unique_ptr<board::Instrument> open_sigrok_instrument(const DeviceChoice& choice) {
  return std::make_unique<SigrokInstrument>(choice);
}

}  // namespace platform
