// The scrollshow module's program: its code, its image's size and its content reader.
#include "scrollshow/show_image.h"
#include "scrollshow/show_sequence.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "web/web_program.h"

const web::WebProgram web::kWebProgram = {scrollshow::run_show, scrollshow::kInitialisedBytes,
                                          sizeof(scrollshow::ShowImage),
                                          &scrollshow_tools::kShowFormat, "SCROLL.EXE"};
