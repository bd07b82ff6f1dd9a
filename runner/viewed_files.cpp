/*
 * Builds the viewed data file's parts in member order, resumes from a saved index when the cache
 * holds one that restores, and writes the index back at most once.
 */
#include "runner/viewed_files.h"

#include "event_lines/event_line.h"
#include "platform/files/record_files.h"
#include "record_index/saved_index.h"

namespace runner {

ViewedDataFile::ViewedDataFile(const std::string& path)
    : file(path),
      recordings(file),
      reader(file, recordings),
      cache(file.size() >= platform::least_indexed_bytes ? platform::default_cache_folder() : std::string(),
            file.identity()) {
  if (const auto saved = cache.load()) index_kept = record_index::restore_index(*saved, recordings, reader, file);
}

void ViewedDataFile::keep_index() {
  if (!index_kept) cache.save(record_index::saved_index(recordings, reader, file));
  index_kept = true;
}

ViewedEvents::ViewedEvents(const std::string& data_file_path)
    : file(event_lines::events_file_path(data_file_path)), feed(file) {}

}  // namespace runner
