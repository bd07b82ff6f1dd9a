#pragma once

#include <cstdint>

namespace board::register_map {

// The four ports, as offsets from the base address. Reads and writes of the
// first two reach different registers.
inline constexpr int data_low = 0;        // read: bits 0-7 of the reading
inline constexpr int control = 0;         // write: the control word
inline constexpr int data_middle = 1;     // read: bits 8-15 of the reading
inline constexpr int latch = 1;           // write: latch_set or latch_released
inline constexpr int data_high = 2;       // read: bits 16-19 of the reading in bits 0-3
inline constexpr int status = 3;          // read: the status byte
inline constexpr int port_count = 4;

inline constexpr std::uint8_t latch_set = 1;
inline constexpr std::uint8_t latch_released = 0;

// The high data port's bits that carry the reading; the others are noise.
inline constexpr std::uint8_t data_high_bits = 0x0F;
// Where the three data bytes sit in the 20-bit reading.
inline constexpr int middle_byte_shift = 8;
inline constexpr int high_nibble_shift = 16;
inline constexpr double middle_byte_weight = 1 << middle_byte_shift;
inline constexpr double high_nibble_weight = 1 << high_nibble_shift;
inline constexpr std::uint32_t reading_codes = 1048576;  // 0 to 1048575

// The input ranges the codes span: bipolar from -5 V to +5 V, unipolar from
// 0 to +5 V.
inline constexpr double highest_input_volts = 5.0;
inline constexpr double lowest_bipolar_volts = -5.0;

// Control word bits.
inline constexpr std::uint8_t bipolar_bit = 0x80;
inline constexpr std::uint8_t calibration_strobe_bit = 0x40;  // raised and lowered in each phase
inline constexpr std::uint8_t calibration_bit = 0x20;         // set throughout the calibration
inline constexpr std::uint8_t channel_bit = 0x10;
inline constexpr std::uint8_t digital_output_bits = 0x0F;
// The control word is composed as channel_weight x channel + input mode +
// digital output code.
inline constexpr std::int16_t channel_weight = 16;
inline constexpr std::int16_t bipolar_input_mode = bipolar_bit;  // input mode 128
inline constexpr std::int16_t unipolar_input_mode = 0;
inline constexpr std::int16_t digital_output_codes = 16;         // 0 to 15

// The word the presence test writes: bipolar, channel 0, outputs 0.
inline constexpr std::int16_t presence_test_word = bipolar_input_mode;
// The calibration words of the two phases, each added to the input mode:
// the first with the channel bit set, the second with it clear; the
// strobe raised in the middle one.
inline constexpr std::int16_t first_phase = channel_bit | calibration_bit;
inline constexpr std::int16_t first_phase_raised = first_phase | calibration_strobe_bit;
inline constexpr std::int16_t second_phase = calibration_bit;
inline constexpr std::int16_t second_phase_raised = second_phase | calibration_strobe_bit;

// Status byte bits. Busy is tested on the whole byte: above
// highest_idle_status means busy.
inline constexpr std::uint8_t busy_bit = 0x80;
inline constexpr std::uint8_t digital_input_bit = 0x10;
inline constexpr std::int16_t highest_idle_status = 127;

}  // namespace board::register_map
