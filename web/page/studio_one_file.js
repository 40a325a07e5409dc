// The studio's "one file" download: the show as one HTML file that plays opened from disk, the
// program's one-file page filled in by its module as --export-html fills it in.

async function bytesOf(file) {
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file} could not be loaded (${response.status}).`);
  return new Uint8Array(await response.arrayBuffer());
}

// The page of the content the module last loaded, under the show's name.
export async function oneFilePage(module, program, name) {
  const pageTemplate = await bytesOf(`${program}.one-file`);
  const encoded = new TextEncoder().encode(name).subarray(0, 63);
  const nameAt = module._web_name_area();
  module.HEAPU8.set(encoded, nameAt);
  module.HEAPU8[nameAt + encoded.length] = 0;
  const at = module._malloc(pageTemplate.length);
  module.HEAPU8.set(pageTemplate, at);
  const size = module._web_export_html(at, pageTemplate.length);
  module._free(at);
  if (size < 0) throw new Error(module.UTF8ToString(module._web_messages()));
  const out = module._web_exported();
  return module.HEAPU8.slice(out, out + size);
}
