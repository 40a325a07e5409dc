// Loads a show's module, name.js with name.wasm beside it, for the show's worker and the studio.
// A failure says in plain words which file is missing or wrong.

// What the server said of a file that would not load, or otherwise.
export async function whyNotLoaded(file, otherwise) {
  try {
    const response = await fetch(file, {method: 'HEAD'});
    if (response.status === 404) return `${file} is missing on the server.`;
    if (!response.ok) return `The server answered ${response.status} for ${file}.`;
  } catch {
    // no answer at all: say what failed
  }
  return otherwise;
}

async function compiledWasm(file, imports) {
  const response = await fetch(file);
  if (!response.ok) {
    throw new Error(response.status === 404 ? `${file} is missing on the server.`
                                            : `The server answered ${response.status} for ${file}.`);
  }
  try {
    return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
  } catch (error) {
    throw new Error(`${file} is not a module this page can run (${error.message}).`);
  }
}

// The module, made with moduleArguments (Emscripten's Module object: the page's calls); a
// one-file page gives its code inlined: the URL of its factory and the bytes of its .wasm.
export async function loadModule(name, moduleArguments, inlined = null) {
  let createShow;
  try {
    ({default: createShow} = await import(inlined ? inlined.factory : `./${name}.js`));
  } catch (error) {
    throw new Error(await whyNotLoaded(`${name}.js`, `${name}.js could not be run (${error.message}).`));
  }
  return new Promise((resolve, reject) => {
    createShow({
      ...moduleArguments,
      // Inlined, the factory's own URL is a data: URL that no file name resolves against.
      ...(inlined ? {locateFile: (file) => file} : {}),
      instantiateWasm(imports, receive) {
        const compiled = inlined ? WebAssembly.instantiate(inlined.wasm, imports)
                                 : compiledWasm(`${name}.wasm`, imports);
        compiled.then((result) => receive(result.instance), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

// Writes the show's image and name into the module, before its start.
export function giveImage(module, {bytes, name, file}) {
  const expected = module._web_image_bytes();
  if (bytes.length !== expected) {
    throw new Error(`${file} holds ${bytes.length} bytes, not the ${expected} of this program's ` +
                    'image: it belongs to another program or another build.');
  }
  module.HEAPU8.set(bytes, module._web_image_area());
  const encoded = new TextEncoder().encode(name).subarray(0, 63);
  const at = module._web_name_area();
  module.HEAPU8.set(encoded, at);
  module.HEAPU8[at + encoded.length] = 0;
}
