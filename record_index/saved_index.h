#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record_index/data_reader.h"
#include "record_index/recordings.h"

namespace record_index {

// What reading a file has found (its blocks, the lines that were not
// records, where the reading stands), as bytes to keep for the next time the
// same file is opened, with the file's size and a check of its last block.
// Made on one machine for the same build: the blocks are kept as they lie in
// memory, under a check of the whole.
std::string saved_index(const Recordings& recordings, const DataReader& reader, console::DataSource& source);

// Takes a saved index up into empty recordings and a reader that has read
// nothing; returns false, leaving both as they were, when the bytes are not
// a whole index of this build or the file's size or last block differ.
bool restore_index(std::string_view saved, Recordings& recordings, DataReader& reader, console::DataSource& source);

// A 64-bit check of bytes (FNV-1a).
std::uint64_t check_of(std::string_view bytes);

}  // namespace record_index
