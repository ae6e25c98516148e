#pragma once

#include <cstddef>
#include <vector>

// Interleaved sound samples as handed to the sound callbacks. This
// framework opens no sound stream; the type exists for the callbacks'
// signatures and their forwarding.
class ofSoundBuffer {
 public:
  std::vector<float>& getBuffer() { return samples_; }
  std::size_t getNumFrames() const { return channels_ ? samples_.size() / channels_ : 0; }
  std::size_t getNumChannels() const { return channels_; }
  int getDeviceID() const { return deviceId_; }
  unsigned long long getTickCount() const { return tickCount_; }

  void setNumChannels(std::size_t channels) { channels_ = channels; }
  void setDeviceID(int id) { deviceId_ = id; }
  void setTickCount(unsigned long long ticks) { tickCount_ = ticks; }

 private:
  std::vector<float> samples_;
  std::size_t channels_ = 1;
  int deviceId_ = 0;
  unsigned long long tickCount_ = 0;
};
