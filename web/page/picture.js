// The frame on the screen canvas (a page's or an offscreen one), enlarged by whole factors to the
// canvas's size (nearest pixel). WebGL takes the module's pixels as they are, 0x00RRGGBB words,
// and the GPU enlarges them; without WebGL a 2D canvas does the same work.

const kVertexShader = `
attribute vec2 corner;
varying vec2 at;
void main() {
  at = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}`;

// A pixel's little-endian bytes are blue, green, red and 0.
const kFragmentShader = `
precision mediump float;
uniform sampler2D frame;
varying vec2 at;
void main() {
  gl_FragColor = vec4(texture2D(frame, at).bgr, 1.0);
}`;

function webglPicture(canvas) {
  const gl = canvas.getContext('webgl', {alpha: false, antialias: false, depth: false});
  if (!gl) return null;
  const shader = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, kVertexShader));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, kFragmentShader));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  const corner = gl.getAttribLocation(program, 'corner');
  gl.enableVertexAttribArray(corner);
  gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  for (const [name, value] of [
           [gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
           [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
    gl.texParameteri(gl.TEXTURE_2D, name, value);
  }
  let size = [0, 0];

  function redraw() {
    if (!size[0]) return;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  return {
    draw(frame) {
      const bytes = frame.bytes.subarray(0, frame.width * frame.height * 4);
      if (size[0] !== frame.width || size[1] !== frame.height) {
        size = [frame.width, frame.height];
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, frame.width, frame.height, 0, gl.RGBA,
                      gl.UNSIGNED_BYTE, bytes);
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.RGBA,
                         gl.UNSIGNED_BYTE, bytes);
      }
      redraw();
    },
    redraw,
    // The canvas as drawn, top row first (WebGL reads from the bottom).
    read() {
      const rowBytes = canvas.width * 4;
      const flipped = new Uint8Array(rowBytes * canvas.height);
      gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, flipped);
      const rgba = new Uint8ClampedArray(flipped.length);
      for (let y = 0; y < canvas.height; y++) {
        rgba.set(flipped.subarray((canvas.height - 1 - y) * rowBytes, (canvas.height - y) * rowBytes),
                 y * rowBytes);
      }
      return rgba;
    },
  };
}

function canvas2dPicture(canvas) {
  const source = new OffscreenCanvas(1, 1);
  const sourceContext = source.getContext('2d');
  const context = canvas.getContext('2d');

  function redraw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  return {
    draw(frame) {
      if (source.width !== frame.width || source.height !== frame.height) {
        source.width = frame.width;
        source.height = frame.height;
      }
      const image = new ImageData(frame.width, frame.height);
      const from = new Uint32Array(frame.bytes.buffer, frame.bytes.byteOffset,
                                   frame.width * frame.height);
      const to = new Uint32Array(image.data.buffer);
      for (let i = 0; i < from.length; i++) {
        const p = from[i];
        to[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
      }
      sourceContext.putImageData(image, 0, 0);
      redraw();
    },
    redraw,
    read() { return context.getImageData(0, 0, canvas.width, canvas.height).data; },
  };
}

// WebGL unless the page asks for the 2D canvas or the browser has no WebGL.
export function createPicture(canvas, want2d = false) {
  return (!want2d && webglPicture(canvas)) || canvas2dPicture(canvas);
}

// The frame as the canvas shows it, one pixel of each enlarged one: width x height RGBA bytes.
export function shownFrame(picture, canvas, width, height) {
  const shown = picture.read();
  const xFactor = canvas.width / width;
  const yFactor = canvas.height / height;
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const from = (y * yFactor * canvas.width + x * xFactor) * 4;
      rgba.set(shown.subarray(from, from + 4), (y * width + x) * 4);
    }
  }
  return rgba;
}
