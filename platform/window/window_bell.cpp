/*
 * Sounds the bell as a short sine tone through SDL's queued audio. open sets up the audio
 * subsystem and device on the first ring and records a failure as unavailable, so later rings
 * return at once. The tone is computed once for the opened rate. ring queues a whole tone unless a
 * full tone is still waiting, and the destructor releases the device only when open succeeded.
 */
#include "platform/window/window_bell.h"

#include <SDL.h>

#include <cmath>
#include <algorithm>
#include <numbers>

namespace platform {

namespace {

constexpr double tone_hertz = 800.0;
constexpr double tone_seconds = 0.2;
constexpr double fade_seconds = 0.005;  // soft edges, so the tone does not click
constexpr double loudness = 0.25;

std::vector<std::int16_t> tone_samples(int sample_rate) {
  // At 44100 Hz this gives 8820 samples, with a fade of 220 samples (220.5 truncated).
  const int count = static_cast<int>(tone_seconds * sample_rate);
  const int fade = static_cast<int>(fade_seconds * sample_rate);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The envelope rises from 0 at i=0 to 1 at i=fade and falls again over the last fade samples;
    // i=110 gives 0.5.
    const double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
    const double wave = std::sin(2.0 * std::numbers::pi * tone_hertz * i / sample_rate);
    // The peak is 32767*0.25, about 8191, which leaves headroom below clipping.
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(32767.0 * loudness * envelope * wave);
  }
  return samples;
}

}  // namespace

WindowBell::~WindowBell() {
  if (state_ == State::open) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool WindowBell::open() {
  if (state_ == State::unopened) {
    // Set before the attempts, so every early return leaves the bell unavailable and it is never
    // retried.
    state_ = State::unavailable;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // With no obtained spec and no allowed changes, SDL converts to the requested format, so 44100
    // still holds for tone_samples.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // Unpausing lets queued samples play as soon as they arrive.
    SDL_PauseAudioDevice(device_, 0);
    tone_ = tone_samples(wanted.freq);
    state_ = State::open;
  }
  return state_ == State::open;
}

void WindowBell::ring() {
  if (!open()) return;
  const auto bytes = static_cast<Uint32>(tone_.size() * sizeof(std::int16_t));
  // Bells rung faster than they sound do not pile up into a long drone.
  if (SDL_GetQueuedAudioSize(device_) >= bytes) return;
  SDL_QueueAudio(device_, tone_.data(), bytes);
}

}  // namespace platform
