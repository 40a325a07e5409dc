/*
 * Finds the video module, loads it at run time and passes each call on to the encoder that the
 * module's factory function makes. open comes first: until it has made an encoder, frames and
 * sound are refused, finish has nothing to do and returns true, and error gives the loading
 * failure. From then on, results and errors are the encoder's own.
 */
#include "host/outputs/video/video_writer.h"

#include <dlfcn.h>

#include "host/run/runtime_files.h"

namespace host {

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::open(const VideoSettings& settings) {
  const std::string module = find_video_module();
  if (module.empty()) {
    error_ = "cannot write " + settings.path + ": the video module " + kVideoModuleName +
             " is not installed";
    return false;
  }
  // The module stays loaded to the process's end: the encoder's threads and FFmpeg's own may
  // outlive the writer.
  if (const std::string fault = module_file_fault(module); !fault.empty()) {
    error_ = "cannot write " + settings.path + ": the video module " + module +
             " cannot be loaded (" + fault + ")";
    return false;
  }
  // RTLD_NOW makes an unresolved symbol, such as one from a mismatched FFmpeg library, fail here
  // rather than in the middle of a run.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Factory = VideoEncoder* (*)();
  const auto make =
      handle == nullptr ? nullptr : reinterpret_cast<Factory>(::dlsym(handle, kVideoEncoderFactory));
  if (make == nullptr) {
    const char* reason = ::dlerror();
    error_ = "cannot write " + settings.path + ": the video module cannot be loaded (" +
             (reason != nullptr ? reason : module) + ")";
    return false;
  }
  // The encoder is kept even when its open fails, since error() then asks it for the reason.
  encoder_.reset(make());
  return encoder_->open(settings);
}

bool VideoWriter::add_frame(const emulator::DisplayFrame& frame) {
  return encoder_ && encoder_->add_frame(frame);
}

bool VideoWriter::add_audio(const int16_t* samples, size_t count) {
  return encoder_ && encoder_->add_audio(samples, count);
}

bool VideoWriter::finish() {
  return encoder_ ? encoder_->finish() : true;
}

uint64_t VideoWriter::frame_count() const {
  return encoder_ ? encoder_->frame_count() : 0;
}

std::string VideoWriter::error() const {
  return encoder_ ? encoder_->error() : error_;
}

}  // namespace host
