/*
 * Builds a libsigrok sr_datafeed_analog whose data, encoding, meaning and spec pointers all point
 * into the Packet's own members. The Packet must therefore outlive every use of analog(), and
 * copying is deleted so that no pointer into a source object is left behind. There is room for two
 * channels, named P1 and P2.
 */
#pragma once

#include <libsigrok/libsigrok.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace testing_support {

// An analog packet as a driver sends it: float samples of its channels,
// interleaved, with their quantity, unit, flags and digits.
class Packet {
 public:
  Packet(sr_mq mq, sr_unit unit, std::uint64_t flags, int digits, std::vector<float> samples, int channels = 1)
      : samples_(std::move(samples)) {
    for (int i = 0; i < channels; ++i) {
      channels_[i].index = i;
      channels_[i].type = SR_CHANNEL_ANALOG;
      // sr_channel::name is a non-const char*, but the literal is never written or freed.
      channels_[i].name = const_cast<char*>(i == 0 ? "P1" : "P2");
      list_ = g_slist_append(list_, &channels_[i]);
    }
    encoding_ = {.unitsize = sizeof(float), .is_signed = TRUE, .is_float = TRUE, .is_bigendian = FALSE,
                 .digits = static_cast<std::int8_t>(digits), .is_digits_decimal = TRUE, .scale = {1, 1},
                 .offset = {0, 1}};
    meaning_ = {.mq = mq, .unit = unit, .mqflags = static_cast<sr_mqflag>(flags), .channels = list_};
    spec_ = {.spec_digits = static_cast<std::int8_t>(digits)};
    // The count is per channel: six interleaved samples over two channels give 3.
    analog_ = {.data = samples_.data(),
               .num_samples = static_cast<std::uint32_t>(samples_.size() / static_cast<std::size_t>(channels)),
               .encoding = &encoding_,
               .meaning = &meaning_,
               .spec = &spec_};
  }
  // Only the list nodes are freed, because the channels are members.
  ~Packet() { g_slist_free(list_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  const sr_datafeed_analog& analog() const { return analog_; }
  const sr_channel* channel(int i) const { return &channels_[i]; }

 private:
  std::vector<float> samples_;
  sr_channel channels_[2] = {};
  GSList* list_ = nullptr;
  sr_analog_encoding encoding_{};
  sr_analog_meaning meaning_{};
  sr_analog_spec spec_{};
  sr_datafeed_analog analog_{};
};

}  // namespace testing_support
