// A show's image, the initial bytes of its program's image: the module is the program's and the
// image the show's, so that any show is a page without a build of its own. The file NAME.image
// lies beside the page; a studio preview takes the image the studio checked instead.

// The studio that opened this page as its preview, or null.
export function studioPreview() {
  try {
    return window.parent !== window && window.parent.studioPreview ? window.parent.studioPreview
                                                                   : null;
  } catch {
    return null;  // a parent of another origin
  }
}

async function imageFile(file) {
  let response;
  try {
    response = await fetch(file);
  } catch (error) {
    throw new Error(`${file} could not be loaded (${error.message}).`);
  }
  if (!response.ok) {
    throw new Error(response.status === 404 ? `${file} is missing on the server.`
                                            : `The server answered ${response.status} for ${file}.`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// Writes the show's image and name into the module, before its start.
export async function giveImage(module, showName) {
  const preview = studioPreview();
  const file = `${showName}.image`;
  const bytes = preview ? preview.image : await imageFile(file);
  const expected = module._web_image_bytes();
  if (bytes.length !== expected) {
    throw new Error(`${file} holds ${bytes.length} bytes, not the ${expected} of this program's ` +
                    'image: it belongs to another program or another build.');
  }
  module.HEAPU8.set(bytes, module._web_image_area());
  const name = new TextEncoder().encode(preview ? preview.name : showName).subarray(0, 63);
  const at = module._web_name_area();
  module.HEAPU8.set(name, at);
  module.HEAPU8[at + name.length] = 0;
}
