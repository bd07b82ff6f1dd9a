/*
 * Ties one data file, its reader and index, and the events file beside it. The constructor takes
 * up the host's saved index when restore_index accepts it. look checks the data file again once
 * everything has been read, and read_on reads the file through, hands the index to the host once,
 * and then reads on in the events file.
 */
#include "record_index/followed_file.h"

#include "record_index/saved_index.h"

namespace record_index {

namespace {

// Progress sink for catch_up: it ignores how far the work has got and never stops it.
struct Unwatched : LongWork {
  void step(double) override {}
};

}  // namespace

FollowedFile::FollowedFile(HostFiles& files, const std::string& path)
    : FollowedFile(files, path, files.open_data_file(path)) {}

FollowedFile::FollowedFile(HostFiles& files, const std::string& path, std::unique_ptr<HostDataFile> data_file)
    : path_(path),
      file_(std::move(data_file)),
      recordings_(file_->data()),
      reader_(file_->data(), recordings_),
      events_file_(files.open_events_file(event_lines::events_file_path(path))),
      events_(*events_file_) {
  if (const auto saved = file_->saved_index()) index_kept_ = restore_index(*saved, recordings_, reader_, file_->data());
}

void FollowedFile::catch_up() {
  look();
  Unwatched work;
  read_on(work);
}

std::uint64_t FollowedFile::look() {
  // Only a reader with nothing left unread looks at the file again; a look that finds the file
  // read anew adds to starts_.
  if (!reader_.behind() && reader_.look()) ++starts_;
  return reader_.unread_bytes();
}

void FollowedFile::read_on(LongWork& work) {
  read_whole_file(reader_, work);
  // The index goes to the host only on the first reading to the end, and never when a saved one
  // was restored.
  if (!index_kept_) file_->keep_index(saved_index(recordings_, reader_, file_->data()));
  index_kept_ = true;
  events_.read_new();
}

}  // namespace record_index
