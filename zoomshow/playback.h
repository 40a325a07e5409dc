// Sample playback through the Sound Blaster by DMA on channel 1, in one block or in two when
// the sample crosses a 64 KB page, with the card's interrupt at the end of each block.
#pragma once

#include <cstdint>

namespace zoomshow {

// Starts the sample from its first byte (restarting a playback that runs) and returns while
// it plays. Touches nothing when sound_enabled is 0.
void start_playback();

// Programs the DMA channel and the DSP for pending_block_length bytes at dma_page:dma_offset.
void program_block();

// The interrupt handler on vector sb_irq + 8: starts the second block or ends the playback.
void block_end_handler();

// Spins on playback_finished until the playback has ended, or gives up on the card.
void wait_for_playback_end();

// True when the DSP answered the reset with AAh within 100 reads.
bool dsp_reset();
// True when the byte was taken within 512 reads of the busy bit.
bool dsp_write(uint8_t value);
void set_time_constant(uint16_t rate);
void speaker_on();

}  // namespace zoomshow
