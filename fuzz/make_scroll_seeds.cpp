// Writes seed inputs for scroll_show_fuzz: the show description of a content directory with
// every pairing of entry and exit effect (and both start-up effects), Esc after 80 ms.
//   make_scroll_seeds CONTENT_DIR OUTPUT_DIR
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "scrollshow/show_image.h"
#include "host/content/scrollshow/scrollshow_content.h"

// Loads the content once, then rewrites three effect fields of a single description for each of 16
// files, so the seeds differ only there.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const content_tools::LoadedContent loaded =
      content_tools::load_directory(scrollshow_tools::kShowFormat, argv[1]);
  for (const content_tools::ContentFault& fault : loaded.faults) {
    std::fprintf(stderr, "%s\n", fault.message().c_str());
  }
  // Stops before any seed is written, but only after every fault has been printed.
  if (!loaded.faults.empty()) return 1;
  const std::vector<uint8_t>& bytes = loaded.image_bytes;
  // The fuzz target counts this byte in steps of 2 ms, so 40 means 80 ms.
  constexpr uint8_t kKeyAfter80Ms = 40;
  scrollshow::ShowDescription description;
  std::copy(bytes.begin(), bytes.begin() + sizeof description,
            reinterpret_cast<uint8_t*>(&description));
  for (uint8_t entry = 1; entry <= 4; ++entry) {
    for (uint8_t exit = 1; exit <= 4; ++exit) {
      // Follows the parity of the sum: 1 and 1 give 1, 1 and 2 give 2. Each entry and exit effect
      // thus meets both start-up effects without doubling the files.
      description.startup_effect = static_cast<uint8_t>(1 + (entry + exit) % 2);
      description.entry_effect = entry;
      description.exit_effect = exit;
      const std::string path =
          std::string(argv[2]) + "/effects-" + std::to_string(entry) + std::to_string(exit);
      std::ofstream out(path, std::ios::binary);
      out.put(static_cast<char>(kKeyAfter80Ms));
      out.write(reinterpret_cast<const char*>(&description), sizeof description);
      // A failed open also shows here, as when the output directory does not exist; seeds already
      // written stay.
      if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
