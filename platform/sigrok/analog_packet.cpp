/*
 * Turns libsigrok analog packets into per-channel runs of samples in the units the data file
 * records. Lookup tables map libsigrok's measured quantity, unit and flag bits onto the program's
 * own, and recorded_meaning combines them with the packet's decimal digits.
 * AnalogPacketReader::read converts the whole packet to floats once. It then scales each channel's
 * samples to thousands of the recorded unit and passes them to the caller, reusing its member
 * buffers from packet to packet.
 */
#include "platform/sigrok/analog_packet.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace platform::sigrok {
namespace {

using quantities::Flag;
using quantities::Quantity;

// Quantities not listed become Quantity::other, and pulse width is recorded as a time.
constexpr std::array quantities_of{
    std::pair{SR_MQ_VOLTAGE, Quantity::voltage},
    std::pair{SR_MQ_CURRENT, Quantity::current},
    std::pair{SR_MQ_RESISTANCE, Quantity::resistance},
    std::pair{SR_MQ_CAPACITANCE, Quantity::capacitance},
    std::pair{SR_MQ_TEMPERATURE, Quantity::temperature},
    std::pair{SR_MQ_FREQUENCY, Quantity::frequency},
    std::pair{SR_MQ_DUTY_CYCLE, Quantity::duty_cycle},
    std::pair{SR_MQ_CONTINUITY, Quantity::continuity},
    std::pair{SR_MQ_CONDUCTANCE, Quantity::conductance},
    std::pair{SR_MQ_POWER, Quantity::power},
    std::pair{SR_MQ_PRESSURE, Quantity::pressure},
    std::pair{SR_MQ_RELATIVE_HUMIDITY, Quantity::relative_humidity},
    std::pair{SR_MQ_TIME, Quantity::time},
    std::pair{SR_MQ_PULSE_WIDTH, Quantity::time},
};

// The unit each of the device's units is recorded in, and the power of ten
// that takes it there: chosen so that a meter's usual readings fit the data
// file's field of five digits and three decimals (millivolts up to 100 V,
// milliamperes up to 100 A, ohms up to 100 kilohms, nanofarads up to 100
// microfarads) and a larger one is still written, in the overflow form.
struct RecordedUnit {
  sr_unit unit;
  std::string_view spelling;
  int power_of_ten;
};
constexpr std::array recorded_units{
    RecordedUnit{SR_UNIT_VOLT, "mV", 3},       RecordedUnit{SR_UNIT_AMPERE, "mA", 3},
    RecordedUnit{SR_UNIT_OHM, "ohm", 0},       RecordedUnit{SR_UNIT_FARAD, "nF", 9},
    RecordedUnit{SR_UNIT_KELVIN, "K", 0},      RecordedUnit{SR_UNIT_CELSIUS, "degC", 0},
    RecordedUnit{SR_UNIT_FAHRENHEIT, "degF", 0}, RecordedUnit{SR_UNIT_HERTZ, "Hz", 0},
    RecordedUnit{SR_UNIT_PERCENTAGE, "%", 0},  RecordedUnit{SR_UNIT_SECOND, "ms", 3},
    RecordedUnit{SR_UNIT_SIEMENS, "uS", 6},    RecordedUnit{SR_UNIT_DECIBEL_MW, "dBm", 0},
    RecordedUnit{SR_UNIT_DECIBEL_VOLT, "dBV", 0}, RecordedUnit{SR_UNIT_DECIBEL_SPL, "dB", 0},
    RecordedUnit{SR_UNIT_UNITLESS, "1", 0},    RecordedUnit{SR_UNIT_REVOLUTIONS_PER_MINUTE, "rpm", 0},
    RecordedUnit{SR_UNIT_VOLT_AMPERE, "VA", 0}, RecordedUnit{SR_UNIT_WATT, "W", 0},
    RecordedUnit{SR_UNIT_WATT_HOUR, "Wh", 0},  RecordedUnit{SR_UNIT_METER_SECOND, "m/s", 0},
    RecordedUnit{SR_UNIT_HECTOPASCAL, "hPa", 0}, RecordedUnit{SR_UNIT_HUMIDITY_293K, "%RH", 0},
    RecordedUnit{SR_UNIT_DEGREE, "deg", 0},    RecordedUnit{SR_UNIT_HENRY, "uH", 6},
    RecordedUnit{SR_UNIT_GRAM, "g", 0},
};

constexpr std::array flags_of{
    std::pair{SR_MQFLAG_AC, Flag::ac},
    std::pair{SR_MQFLAG_DC, Flag::dc},
    std::pair{SR_MQFLAG_RMS, Flag::rms},
    std::pair{SR_MQFLAG_DIODE, Flag::diode},
    std::pair{SR_MQFLAG_HOLD, Flag::hold},
    std::pair{SR_MQFLAG_MAX, Flag::max},
    std::pair{SR_MQFLAG_MIN, Flag::min},
    std::pair{SR_MQFLAG_AUTORANGE, Flag::autorange},
    std::pair{SR_MQFLAG_RELATIVE, Flag::relative},
    std::pair{SR_MQFLAG_AVG, Flag::average},
    std::pair{SR_MQFLAG_REFERENCE, Flag::reference},
    std::pair{SR_MQFLAG_UNSTABLE, Flag::unstable},
    std::pair{SR_MQFLAG_FOUR_WIRE, Flag::four_wire},
};

Quantity quantity_of(sr_mq mq) {
  for (const auto& [known, quantity] : quantities_of) {
    if (known == mq) return quantity;
  }
  return Quantity::other;
}

// A unit missing from the table is spelled "other" with power 0, so read divides its values by
// 1000, as it does for ohms.
RecordedUnit recorded_unit_of(sr_unit unit) {
  for (const RecordedUnit& recorded : recorded_units) {
    if (recorded.unit == unit) return recorded;
  }
  return {unit, "other", 0};
}

// Each libsigrok flag bit set in the mask adds its flag; bits with no entry are dropped.
quantities::Flags flags_of_mask(std::uint64_t mask) {
  quantities::Flags flags;
  for (const auto& [bit, flag] : flags_of) {
    if ((mask & bit) != 0) flags.add(flag);
  }
  return flags;
}

// Board readings are the recorded number over 1000: volts stay volts.
constexpr int reading_power_of_ten = 3;

}  // namespace

RecordedMeaning recorded_meaning(const sr_analog_meaning& meaning, const sr_analog_encoding& encoding) {
  const RecordedUnit unit = recorded_unit_of(meaning.unit);
  RecordedMeaning recorded;
  recorded.meaning.quantity = quantity_of(meaning.mq);
  recorded.meaning.unit = std::string(unit.spelling);
  recorded.meaning.flags = flags_of_mask(static_cast<std::uint64_t>(meaning.mqflags));
  // Digits are counted in the device's unit, so the recorded unit's power of ten is subtracted: 4
  // decimals of volts (0.1 mV) become 1 decimal of millivolts. Without decimal digits the default
  // is kept.
  if (encoding.is_digits_decimal) recorded.meaning.digits = encoding.digits - unit.power_of_ten;
  recorded.power_of_ten = unit.power_of_ten;
  return recorded;
}

bool AnalogPacketReader::read(const sr_datafeed_analog& analog, const Take& take) {
  const auto channel_count = static_cast<std::size_t>(g_slist_length(analog.meaning->channels));
  // A packet with no channels or no samples succeeds without calling take.
  if (channel_count == 0 || analog.num_samples == 0) return true;
  // sr_analog_to_float writes every sample of the packet here. The loop below reads them as
  // interleaved, with sample i of channel k at i * channel_count + k.
  packet_values_.resize(channel_count * analog.num_samples);
  if (sr_analog_to_float(&analog, packet_values_.data()) != SR_OK) return false;
  const RecordedMeaning recorded = recorded_meaning(*analog.meaning, *analog.encoding);
  // Kept in a member because each ChannelSamples refers to it. The span given to take likewise
  // points into channel_values_, which the next channel clears, so take must copy whatever it
  // keeps.
  meaning_ = recorded.meaning;
  // Volts and amperes are already thousands of millivolts and milliamperes,
  // and are passed on untouched.
  const int shift = recorded.power_of_ten - reading_power_of_ten;
  // Examples: ohms have power 0, so the shift is -3 and 1500 ohm becomes 1.5 kilohms. Farads have
  // power 9, so the shift is 6 and 2.2e-6 F becomes 2.2, in thousands of nanofarads.
  const double factor = std::pow(10.0, std::abs(shift));
  std::size_t k = 0;
  for (GSList* l = analog.meaning->channels; l; l = l->next, ++k) {
    channel_values_.clear();
    for (std::size_t i = 0; i < analog.num_samples; ++i) {
      const float value = packet_values_[i * channel_count + k];
      // NaN is recorded as +infinity, an overload, and infinities pass through unscaled.
      if (shift == 0 || !std::isfinite(value)) {
        channel_values_.push_back(std::isnan(value) ? std::numeric_limits<float>::infinity() : value);
      } else {
        const double scaled = shift > 0 ? value * factor : value / factor;
        channel_values_.push_back(static_cast<float>(scaled));
      }
    }
    take(ChannelSamples{static_cast<const sr_channel*>(l->data), meaning_, channel_values_});
  }
  return true;
}

}  // namespace platform::sigrok
