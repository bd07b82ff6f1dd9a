#pragma once

#include <string>

#include "platform/files/file_source.h"
#include "platform/files/file_when_present.h"
#include "platform/files/index_cache.h"
#include "record_index/data_reader.h"
#include "record_index/events_feed.h"
#include "record_index/recordings.h"

namespace runner {

// The data file the viewer shows, its recordings and the reader that brings
// them in, taken up from a saved index when one matches the file.
struct ViewedDataFile {
  explicit ViewedDataFile(const std::string& path);

  // Once the file is read as far as it goes, before a torn last line is
  // counted: the index serves a followed file too.
  void keep_index();

  platform::FileSource file;
  record_index::Recordings recordings;
  record_index::DataReader reader;
  platform::IndexCache cache;
  bool index_kept = false;
};

// What happened during the recordings, from the events file beside the data
// file as far as it is sound; without one everything shows as it always did.
struct ViewedEvents {
  explicit ViewedEvents(const std::string& data_file_path);

  const record_index::EventsLog* log() const { return file.present() ? &feed.log() : nullptr; }

  platform::FileWhenPresent file;
  record_index::EventsFeed feed;
};

}  // namespace runner
