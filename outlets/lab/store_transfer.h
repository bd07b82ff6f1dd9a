#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "outlets/lab/store_reader.h"

namespace outlets::lab {

// One GET of the store set up on a libcurl handle: the answer kept in body
// (cut off beyond what any answer of the store needs), given up after the
// time allowed, never redirected elsewhere.
void prepare_store_get(CURL* easy, const std::string& url, std::chrono::milliseconds allowed, std::string& body);

// What the transfer's result and the handle tell of it, its body taken.
StoreReply store_reply(CURL* easy, CURLcode result, std::string body);

}  // namespace outlets::lab
