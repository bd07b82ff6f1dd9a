#pragma once

#include <SDL_video.h>

#include <vector>

#include "platform/window/window_geometry.h"
#include "platform/picture/screen_picture.h"
#include "platform/picture/screen_changes.h"

namespace platform {

// The window's drawing surface: shows a picture scaled into the window with
// its aspect kept, and after the first time sends only the changed areas.
class WindowCanvas {
 public:
  explicit WindowCanvas(SDL_Window* window) : window_(window) {}
  ~WindowCanvas();
  WindowCanvas(const WindowCanvas&) = delete;
  WindowCanvas& operator=(const WindowCanvas&) = delete;

  // The areas changed since the last show are painted and sent; the whole
  // picture when the window needs it whole.
  void show(const Picture& picture, const ScreenChanges& changes);
  // The window was resized or uncovered: the next show draws everything.
  void invalidate() { whole_ = true; }
  bool invalid() const { return whole_; }

 private:
  bool prepare(SDL_Surface* surface, int picture_height);
  void paint(const Picture& picture, const PixelRect& window_area);
  void send(SDL_Surface* surface, const std::vector<SDL_Rect>& areas);

  SDL_Window* window_;
  bool whole_ = true;
  int shown_height_ = 0;
  // Where the picture lies in the window, and which picture column and row
  // each window column and row of that area shows.
  PixelRect area_;
  std::vector<int> source_x_;
  std::vector<int> source_y_;
  // The window surface when its layout is 0xXXRRGGBB, else a copy in that
  // layout that is converted into the window surface.
  SDL_Surface* target_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
};

}  // namespace platform
