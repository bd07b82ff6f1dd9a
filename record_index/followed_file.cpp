#include "record_index/followed_file.h"

#include "record_index/saved_index.h"

namespace record_index {

FollowedFile::FollowedFile(HostFiles& files, const std::string& path)
    : path_(path),
      file_(files.open_data_file(path)),
      recordings_(file_->data()),
      reader_(file_->data(), recordings_),
      events_file_(files.open_events_file(event_lines::events_file_path(path))),
      events_(*events_file_) {
  if (const auto saved = file_->saved_index()) index_kept_ = restore_index(*saved, recordings_, reader_, file_->data());
}

void FollowedFile::catch_up() {
  if (!reader_.behind() && reader_.look()) ++starts_;
  while (reader_.behind()) reader_.read_step();
  if (!index_kept_) file_->keep_index(saved_index(recordings_, reader_, file_->data()));
  index_kept_ = true;
  events_.read_new();
}

}  // namespace record_index
