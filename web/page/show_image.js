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

// The show's image, its name and the file it came from, for the worker that runs it.
export async function showImage(showName) {
  const preview = studioPreview();
  const file = `${showName}.image`;
  const inside = window.oneFile && window.oneFile.image;
  const bytes = preview ? preview.image : inside ? new Uint8Array(await inside) : await imageFile(file);
  return {bytes, name: preview ? preview.name : showName, file};
}
