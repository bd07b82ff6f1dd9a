#pragma once

#include <span>
#include <string_view>

namespace outlets::web {

// A file of the live page, built into the program from outlets/web/page/.
struct PageFile {
  std::string_view name;  // "index.html", "page.css", ...
  std::string_view bytes;
};

std::span<const PageFile> page_files();

}  // namespace outlets::web
