// The sound card's output on the audio thread: chunks of samples from the page, played in
// order; silence, counted as an underrun, when the queue runs dry after the sound has started.
const kReportEvery = 4;  // render quanta (of 128 samples) between reports to the page

class ShowSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;  // samples of chunks[0] already played
    this.started = false;
    this.consumed = 0;
    this.underruns = 0;
    this.quanta = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'clear') {
        // Dropped sound counts as taken, so that the page's count of what waits stays right.
        this.consumed += this.chunks.reduce((n, chunk) => n + chunk.length, 0) - this.offset;
        this.chunks = [];
        this.offset = 0;
      } else {
        this.chunks.push(event.data);
        this.started = true;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.chunks.length > 0) {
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
      if (this.started) this.underruns++;
    }
    this.consumed += filled;
    if (++this.quanta % kReportEvery === 0) {
      this.port.postMessage({consumed: this.consumed, underruns: this.underruns});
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
