// The sound card's output on the audio thread: chunks of samples from the page, played in order
// once a lead of sound has arrived. A quantum that runs short after that is a gap: the rest of
// it is silent and it is counted, so the page knows it is not keeping up.
const kReportEvery = 8;  // render quanta (of 128 samples) between reports to the page

class ShowSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.lead = options.processorOptions.leadSamples;
    this.chunks = [];
    this.offset = 0;  // samples of chunks[0] already played
    this.queued = 0;
    this.playing = false;
    this.consumed = 0;
    this.gaps = 0;
    this.quanta = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'clear') {
        // Dropped sound counts as taken, so that the page's count of what waits stays right.
        this.consumed += this.queued;
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
      } else {
        this.chunks.push(event.data);
        this.queued += event.data.length;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= this.lead) this.playing = true;
    let filled = 0;
    while (this.playing && filled < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const count = Math.min(out.length - filled, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + count), filled);
      filled += count;
      this.offset += count;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (filled < out.length) {
      out.fill(0, filled);
      if (this.playing) this.gaps++;
    }
    this.consumed += filled;
    this.queued -= filled;
    if (++this.quanta % kReportEvery === 0) {
      this.port.postMessage({consumed: this.consumed, gaps: this.gaps});
    }
    return true;
  }
}

registerProcessor('show-sound', ShowSound);

// What the sound node really renders, for checking a run (capture-sound): records its input, the
// sound node's output, as 16-bit samples, and hands them to the page in batches.
const kTapBatch = 8192;

class OutputTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.batch = new Int16Array(kTapBatch);
    this.filled = 0;
  }

  process(inputs) {
    const input = inputs[0][0];
    for (let i = 0; i < 128; i++) {
      this.batch[this.filled++] = input ? Math.round(input[i] * 32768) : 0;
      if (this.filled === kTapBatch) {
        this.port.postMessage(this.batch, [this.batch.buffer]);
        this.batch = new Int16Array(kTapBatch);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('output-tap', OutputTap);
