// What a run writes while it goes: screenshots, the recording, the trace and the WAV. The same
// observer serves headless and window runs, so the two give the same files.
#pragma once

#include <memory>
#include <string>

#include "host/frame_recorder.h"
#include "host/options.h"
#include "host/png_writer.h"
#include "host/trace_writer.h"
#include "host/wav_writer.h"
#include "emulator/pc.h"

namespace host {

class RunOutputs : public machine::PcObserver {
 public:
  explicit RunOutputs(const Options& options);

  // Creates the files and the recording directory; false with error() set when one cannot be.
  bool open();
  // Finishes every file; false with error() set when anything could not be written, or a
  // screenshot's frame was never displayed.
  bool close();
  const std::string& error() const { return error_; }

  // Whether anything here needs the pixels of the displayed frames.
  bool needs_frames() const;

  void on_frame(const machine::DisplayFrame& frame) override;
  void on_trace(const machine::TraceEvent& event) override;
  void on_audio(const int16_t* samples, size_t count) override;

 private:
  void keep_first_error(const std::string& message);

  const Options& options_;
  PngWriter screenshot_writer_{PngPacking::small};
  std::unique_ptr<FrameRecorder> recorder_;  // with --record
  TraceWriter trace_;
  WavWriter wav_;
  std::vector<bool> screenshot_done_;
  std::vector<bool> port_traced_;  // by port number; empty when every port is traced
  std::string error_;
};

}  // namespace host
