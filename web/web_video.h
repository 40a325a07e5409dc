// The video made in the page: the show run at full speed in a worker with its scripted keys,
// each frame scaled as --video scales it and handed to the page's encoders (web/web_video.cpp).
#pragma once

#include <string>

#include "host/options/options.h"

namespace web {

// The page's command line for a video run, as the page takes it: "" and the options, or why the
// page cannot run them (web/web_run.cpp).
std::string video_options(const char* arguments, host::Options& options);

}  // namespace web
