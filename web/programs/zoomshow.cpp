// The zoomshow module's program: its code, its image's size and its content reader.
#include "host/content/zoomshow/zoomshow_content.h"
#include "web/web_program.h"
#include "zoomshow/image.h"
#include "zoomshow/show.h"

const web::WebProgram web::kWebProgram = {&zoomshow::run_show, zoomshow::kInitialisedBytes,
                                          sizeof(zoomshow::ZoomImage),
                                          &zoomshow_tools::kShowFormat, "ZOOMSHOW.EXE"};
