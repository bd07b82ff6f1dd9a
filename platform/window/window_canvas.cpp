/*
 * Copies a Picture into an SDL window surface, scaled by nearest-pixel lookup into a letterboxed
 * area. show chooses a full redraw when any of these hold: the surface is new or resized, the
 * picture height changed, the changes are whole, or an earlier show failed. Otherwise it paints
 * only the changed picture areas, mapped to window areas. prepare recomputes the area, the index
 * tables and the drawing target; paint fills rows; send blits from staging if used, then updates
 * the window.
 */
#include "platform/window/window_canvas.h"

#include <cstring>

namespace platform {

namespace {

bool has_argb_layout(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  // Only 32-bit pixels with red, green and blue in bytes 2, 1 and 0 take Argb values directly.
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u && format->Gmask == 0x0000FF00u &&
         format->Bmask == 0x000000FFu;
}

SDL_Rect sdl_rect(const PixelRect& area) { return {area.x, area.y, area.width, area.height}; }

// Nearest neighbour: shown 1280 over picture 640 maps window pixels 0 and 1 to 0, and 2 and 3 to
// 1; long long keeps the product from overflowing.
std::vector<int> source_indices(int shown_size, int picture_size) {
  std::vector<int> indices(static_cast<std::size_t>(shown_size));
  for (int i = 0; i < shown_size; ++i) {
    indices[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<long long>(i) * picture_size / shown_size);
  }
  return indices;
}

}  // namespace

WindowCanvas::~WindowCanvas() { SDL_FreeSurface(staging_); }

void WindowCanvas::show(const Picture& picture, const ScreenChanges& changes) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // Changes not shown now are lost to the next show, which draws everything.
  if (surface == nullptr) {
    whole_ = true;
    return;
  }
  if (changes.whole || surface->w != surface_width_ || surface->h != surface_height_ ||
      picture.height() != shown_height_) {
    whole_ = true;
  }
  std::vector<SDL_Rect> areas;
  if (whole_) {
    if (!prepare(surface, picture.height())) return;
    // Black fills the bars outside area_.
    SDL_FillRect(target_, nullptr, 0);
    paint(picture, area_);
    // The whole surface is sent, bars included.
    areas.push_back({0, 0, surface->w, surface->h});
  } else {
    // Adjacent stacked bands merge, so a sweep goes out as one rectangle.
    for (const PixelRect& changed : join_stacked(changes.areas)) {
      const PixelRect window_area = window_area_of(changed, Picture::width, picture.height(), area_);
      paint(picture, window_area);
      areas.push_back(sdl_rect(window_area));
    }
  }
  send(surface, areas);
  // Reached only after sending; a failed prepare returns early with whole_ still true.
  whole_ = false;
}

bool WindowCanvas::prepare(SDL_Surface* surface, int picture_height) {
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  shown_height_ = picture_height;
  area_ = letterbox(Picture::width, picture_height, surface->w, surface->h);
  source_x_ = source_indices(area_.width, Picture::width);
  source_y_ = source_indices(area_.height, picture_height);
  // The old staging copy may have the wrong size, so it is always dropped.
  SDL_FreeSurface(staging_);
  staging_ = nullptr;
  target_ = surface;
  // Other layouts are painted into an ARGB copy, and the blit in send converts them.
  if (!has_argb_layout(surface)) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    target_ = staging_;
  }
  // False only when the staging surface could not be created.
  return target_ != nullptr;
}

void WindowCanvas::paint(const Picture& picture, const PixelRect& window_area) {
  if (SDL_MUSTLOCK(target_)) SDL_LockSurface(target_);
  auto* pixels = static_cast<unsigned char*>(target_->pixels);
  const Argb* previous_row = nullptr;
  int previous_source = -1;
  for (int y = window_area.y; y < window_area.y + window_area.height; ++y) {
    auto* out = reinterpret_cast<Argb*>(pixels + static_cast<std::ptrdiff_t>(y) * target_->pitch) + window_area.x;
    const int source = source_y_[static_cast<std::size_t>(y - area_.y)];
    // Enlarged rows map to the same source row, so the row just written is copied instead of
    // indexed again.
    if (source == previous_source) {
      // Enlarged rows repeat the window row above them.
      std::memcpy(out, previous_row, static_cast<std::size_t>(window_area.width) * sizeof(Argb));
    } else {
      const Argb* in = picture.row(source);
      // The tables start at area_'s left edge, so they are offset to the painted area's first
      // column.
      const int* columns = source_x_.data() + (window_area.x - area_.x);
      for (int x = 0; x < window_area.width; ++x) out[x] = in[columns[x]];
    }
    previous_row = out;
    previous_source = source;
  }
  if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
}

void WindowCanvas::send(SDL_Surface* surface, const std::vector<SDL_Rect>& areas) {
  if (areas.empty()) return;
  if (staging_ != nullptr) {
    // Blitting converts the staging pixels to the window's format, one area at a time.
    for (SDL_Rect area : areas) SDL_BlitSurface(staging_, &area, surface, &area);
  }
  SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
}

}  // namespace platform
