// A sound file of any kind that libsndfile reads, as zoomshow's sample (sample_fit.h).
#pragma once

#include <string>
#include <vector>

#include "tools/import/sample_fit.h"

namespace show_import {

// Reads path from from_seconds on (only the window the sample takes) and fits it as fit_sample
// does; source tells what the file held. Throws ImportError naming the file and the fault.
// The file is opened once, without waiting: a pipe (/dev/stdin, a FIFO) is read whole. A file
// that ends before its header says (a download cut off) is refused, or with pad_cut taken as
// far as it decodes and padded, sample.decoded_frames telling where it ended.
SampleImport import_sample(const std::string& path, size_t length, double from_seconds,
                           SoundSource& source, bool pad_cut = false);

// The same for a file's bytes in memory, named as name.
SampleImport import_sample_bytes(const std::string& name, const std::string& bytes,
                                 size_t length, double from_seconds, SoundSource& source,
                                 bool pad_cut = false);

// Writes the samples as an 8-bit unsigned mono PCM WAV; throws ImportError.
void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace show_import
