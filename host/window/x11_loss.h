// What the X server can take from a window run: the window (destroyed by another client, as
// `xdotool windowclose` does) or the connection (the server gone, the client killed). Xlib's own
// handlers print and end the process there, leaving every output unfinished; these take note
// instead, so that the run stops at its next frame as when the window is closed, and nothing
// more is asked of X once the connection is gone.
#pragma once

#include <SDL2/SDL_video.h>

#include <string>

namespace host {

class X11Loss {
 public:
  // Made before SDL's video starts.
  X11Loss();
  // Watches the connection of window's X display too; does nothing under another video driver.
  void watch_window(SDL_Window* window);
  // Puts back the handlers before (unless the connection is gone).
  ~X11Loss();
  X11Loss(const X11Loss&) = delete;
  X11Loss& operator=(const X11Loss&) = delete;

  // What was lost, for the message ("the window was destroyed ..."), or empty.
  const std::string& what() const;
  // Whether the connection is gone: no more SDL video calls may be made.
  bool connection_lost() const;
};

}  // namespace host
