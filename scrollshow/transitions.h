// The picture transitions: the start-up effect on the text screen, the entry effects that bring
// the Picture on and the exit effects that take it away. Each runs to its end.
#pragma once

namespace scrollshow {

// Start-up effect 2.
void fade_text_palette();

// Entry effects 1 to 4.
void show_at_once();
void fade_in();
void tile_reveal();
void slide_in();

// Exit effects 2 to 4.
void fade_out();
void tile_erase();
void slide_out();

// Shared by the effects.
void set_picture_palette();
void copy_picture();

}  // namespace scrollshow
