// The sound card's output on the audio thread: chunks of samples from the show's worker, through
// a port the page hands over ({feed}), played in order once a lead of sound has arrived. A
// quantum that runs short after that is a gap: the rest of it is silent and it is counted, so the
// worker knows it is not keeping up.
const kReportEvery = 16;  // render quanta (of 128 samples) between reports to the page
const kBatch = 8192;      // samples of a recording handed to the page at once

// Records a stream of 16-bit samples and hands it to the page in batches, with notes on it.
class Recorder {
  constructor(port) {
    this.port = port;
    this.batch = new Int16Array(kBatch);
    this.filled = 0;
    this.notes = {};
  }

  add(samples) {
    for (let i = 0; i < samples.length; i++) {
      this.batch[this.filled++] = Math.round(samples[i] * 32768);
      if (this.filled === kBatch) {
        this.port.postMessage({recorded: this.batch, ...this.notes}, [this.batch.buffer]);
        this.batch = new Int16Array(kBatch);
        this.filled = 0;
        this.notes = {};
      }
    }
  }
}

class ShowSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.lead = options.processorOptions.leadSamples;
    // For checking a run: what it played, where it began and where its gaps are, counted in
    // samples rendered since the node was made, and what it dropped, counted in samples taken.
    this.recorder = options.processorOptions.record ? new Recorder(this.port) : null;
    this.rendered = 0;
    this.chunks = [];
    this.offset = 0;  // samples of chunks[0] already played
    this.queued = 0;
    this.playing = false;
    this.consumed = 0;
    this.gaps = 0;
    this.quanta = 0;
    this.feed = null;
    this.port.onmessage = ({data}) => {
      this.feed = data.feed;
      this.feed.onmessage = (event) => this.take(event.data);
    };
  }

  take(data) {
    if (data === 'clear') {
      if (this.recorder && this.queued > 0) {
        (this.recorder.notes.drops ||= []).push([this.consumed, this.queued]);
      }
      // Dropped sound counts as taken, so that the worker's count of what waits stays right.
      this.consumed += this.queued;
      this.chunks = [];
      this.offset = 0;
      this.queued = 0;
    } else {
      this.chunks.push(data);
      this.queued += data.length;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= this.lead) {
      this.playing = true;
      if (this.recorder) this.recorder.notes.playedFrom = this.rendered;
    }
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
      if (this.playing) {
        this.gaps++;
        if (this.recorder) {
          const gaps = (this.recorder.notes.gaps ||= []);
          gaps.push([this.rendered + filled, out.length - filled]);
        }
      }
    }
    if (this.recorder) this.recorder.add(out);
    this.rendered += out.length;
    this.consumed += filled;
    this.queued -= filled;
    if (++this.quanta % kReportEvery === 0 && this.feed) {
      // Whether it plays, so that the worker can tell what has been taken since without
      // waiting for the next; nothing is taken before the lead has come.
      this.feed.postMessage({consumed: this.consumed, gaps: this.gaps, playing: this.playing});
    }
    return true;
  }
}

registerProcessor('show-sound', ShowSound);

// What the sound node's output carries to the speakers, for checking a run (capture-sound): a
// node that records its input.
class OutputTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.recorder = new Recorder(this.port);
  }

  process(inputs) {
    // An input with nothing connected has no channels: silence.
    this.recorder.add(inputs[0][0] || new Float32Array(128));
    return true;
  }
}

registerProcessor('output-tap', OutputTap);
