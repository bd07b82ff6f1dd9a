#include "record_index/blocks.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "chart/data_record.h"

namespace record_index {

namespace {

// The lowest and highest of a channel's readings read at sight, as their
// layout's whole numbers. Among equal ones the first is kept, as a Span
// keeps it, so that a -0 the first of them stays -0 once scaled.
struct DigitSpan {
  std::int64_t low = INT64_MAX;
  std::int64_t high = INT64_MIN;
  bool low_minus = false;
  bool high_minus = false;

  void take(std::int64_t number, bool minus) {
    if (number < low) {
      low = number;
      low_minus = minus;
    }
    if (number > high) {
      high = number;
      high_minus = minus;
    }
  }
};

// The open block's records read at sight since it was last brought up to
// date, kept unscaled: their times are compared and their readings spanned
// as whole numbers, and only the run's last time and its spans are scaled,
// once, when the run ends. A run has one layout, as its records between two
// records of the general reader have.
class DigitRun {
 public:
  bool open() const { return layout_.has_value(); }
  // Whether the record goes on from the run's last one.
  bool continues(const chart::RecordLayout::Digits& digits) const { return !(digits.signed_number(0) < last_time_); }
  // After the record that the block has taken already.
  void start(const chart::RecordLayout& layout, const chart::RecordLayout::Digits& digits) {
    layout_ = layout;
    spans_ = {};
    take_time(digits);
  }
  void take(const chart::RecordLayout::Digits& digits) {
    take_time(digits);
    for (int field = 1; field < layout_->fields(); ++field) {
      spans_[field - 1].take(digits.signed_number(field), digits.minus(field));
    }
  }
  // Scales the run into its block and ends it.
  void end_in(Block& block) {
    if (!open()) return;
    block.last_time = scaled(last_time_, last_time_minus_, 0);
    for (int channel = 0; channel + 1 < layout_->fields(); ++channel) {
      if (spans_[channel].low > spans_[channel].high) continue;
      const DigitSpan& span = spans_[channel];
      block.span[channel].take(Span{static_cast<float>(scaled(span.low, span.low_minus, channel + 1)),
                                    static_cast<float>(scaled(span.high, span.high_minus, channel + 1))});
    }
    layout_.reset();
  }

 private:
  void take_time(const chart::RecordLayout::Digits& digits) {
    last_time_ = digits.signed_number(0);
    last_time_minus_ = digits.minus(0);
  }
  double scaled(std::int64_t number, bool minus, int field) const {
    chart::RecordLayout::Digits digits;
    digits.magnitude[field] = static_cast<std::uint64_t>(number < 0 ? -number : number);
    digits.minus_fields = static_cast<unsigned>(minus) << field;
    return layout_->value(digits, field);
  }

  // A copy: the layout the run was read with may be gone when it ends.
  std::optional<chart::RecordLayout> layout_;
  std::int64_t last_time_ = 0;
  bool last_time_minus_ = false;
  std::array<DigitSpan, 2> spans_{};
};

}  // namespace

IndexedLines index_lines(std::string_view bytes, std::uint64_t offset) {
  IndexedLines indexed;
  Block* open = nullptr;
  DigitRun run;
  // A line read at sight holds only its layout's bytes, never the mark: only
  // the others are looked at for it, as they are read.
  const auto look_for_mark = [&](std::size_t line_start, std::size_t line_end) {
    indexed.marked |= std::memchr(bytes.data() + line_start, end_of_file_mark, line_end - line_start) != nullptr;
  };
  // A record that starts a block or follows one of the general reader's.
  const auto take = [&](const chart::DataRecord& record, std::size_t line_start, std::size_t line_end) {
    if (open != nullptr) run.end_in(*open);
    if (open == nullptr || !has_room(*open, offset + line_end, 1) ||
        !continues(*open, record.elapsed, record.channels)) {
      open = &indexed.blocks.emplace_back();
      open->offset = offset + line_start;
      open->channels = record.channels;
      open->first_time = record.elapsed;
    }
    open->end = offset + line_end;
    open->last_time = record.elapsed;
    ++open->count;
    for (int channel = 0; channel < record.channels; ++channel) open->span[channel].take(record.millivolts[channel]);
  };
  chart::for_each_line(
      bytes,
      [&](const chart::RecordLayout& layout, const chart::RecordLayout::Digits& digits, std::size_t line_start,
          std::size_t line_end) {
        if (run.open() && has_room(*open, offset + line_end, 1) && run.continues(digits)) {
          open->end = offset + line_end;
          ++open->count;
          run.take(digits);
          return;
        }
        take(chart::record_of_digits(layout, digits), line_start, line_end);
        run.start(layout, digits);
      },
      [&](const chart::DataRecord& record, std::size_t line_start, std::size_t line_end) {
        look_for_mark(line_start, line_end);
        take(record, line_start, line_end);
      },
      [&](std::size_t line_start, std::size_t line_end) {
        look_for_mark(line_start, line_end);
        ++indexed.unreadable_lines;
      });
  if (open != nullptr) run.end_in(*open);
  return indexed;
}

void read_block(std::string_view bytes, int channels, BlockRecords& records) {
  records.time.clear();
  for (auto& reading : records.reading) reading.clear();
  chart::for_each_record(
      bytes,
      [&](const chart::DataRecord& record, std::size_t, std::size_t) {
        records.time.push_back(record.elapsed);
        for (int channel = 0; channel < channels; ++channel) records.reading[channel].push_back(record.millivolts[channel]);
      },
      [] {});
}

}  // namespace record_index
