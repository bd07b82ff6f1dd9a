#include "console/console.h"
#include "console/file_table.h"

namespace console {

void Console::open_for_append(std::string_view name, int number) { files_->open_for_append(name, number); }

void Console::close_files() { files_->close_all(); }

}  // namespace console
