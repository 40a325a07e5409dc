// A sound file of any kind that libsndfile reads, as zoomshow's sample (sample_fit.h).
#pragma once

#include <string>
#include <vector>

#include "tools/import/sample_fit.h"

namespace show_import {

// Reads path from from_seconds on (only the window the sample takes) and fits it as fit_sample
// does; source tells what the file held. Throws ImportError naming the file and the fault.
SampleImport import_sample(const std::string& path, size_t length, double from_seconds,
                           SoundSource& source);

// Writes the samples as an 8-bit unsigned mono PCM WAV; throws ImportError.
void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace show_import
