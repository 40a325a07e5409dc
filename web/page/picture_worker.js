// Draws the page's frames on its screen canvas, handed over as an OffscreenCanvas, so that the
// enlargement and the canvas's trip to the compositor cost the page's main thread nothing.
import {createPicture, shownFrame} from './picture.js';

let canvas = null;
let picture = null;

// Messages: {canvas, want2d} once; {width, height} for the canvas's size; {frame: {number,
// width, height, bytes}, capture} to draw, answered with the bytes for reuse and, when captured,
// the frame as shown.
self.onmessage = ({data}) => {
  if (data.canvas) {
    canvas = data.canvas;
    picture = createPicture(canvas, data.want2d);
    return;
  }
  if (canvas.width !== data.width || canvas.height !== data.height) {
    canvas.width = data.width;
    canvas.height = data.height;
    if (!data.frame) picture.redraw();
  }
  if (!data.frame) return;
  const {number, width, height} = data.frame;
  picture.draw(data.frame);
  const {bytes} = data.frame;
  if (data.capture) {
    const rgba = shownFrame(picture, canvas, width, height);
    self.postMessage({number, width, height, rgba, bytes}, [rgba.buffer, bytes.buffer]);
  } else {
    self.postMessage({bytes}, [bytes.buffer]);
  }
};
