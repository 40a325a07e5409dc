// Makes the one-file page of each program module, the template --export-html and the studio fill
// in with a show's name and image: the show's page with its style, its scripts and the module
// inside it, the module's code compressed. Run by make-site.sh:
//   node web/make-one-file.js TEMPLATE_DIR MODULE...
// reads TEMPLATE_DIR/page/ and TEMPLATE_DIR/modules/, writes TEMPLATE_DIR/one-file/MODULE.html.
import {mkdirSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {deflateSync} from 'node:zlib';

const [templateDir, ...modules] = process.argv.slice(2);
const pageDir = join(templateDir, 'page');
const outDir = join(templateDir, 'one-file');
const boot = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'one_file_boot.js'), 'utf8');

// Replaces the one place of mark in text, which must be there: a page changed under this script
// fails the build rather than making a page that asks to be served.
function replacedOnce(text, mark, by) {
  const at = text.indexOf(mark);
  if (at < 0 || text.indexOf(mark, at + 1) >= 0) {
    throw new Error(`make-one-file.js: show.html has not exactly one ${JSON.stringify(mark)}`);
  }
  return text.slice(0, at) + by + text.slice(at + mark.length);
}

// Text inside a <script> or <style> element: nothing in it may close the element.
function inElement(text, tag) {
  if (text.toLowerCase().includes(`</${tag}`)) throw new Error(`make-one-file.js: </${tag} in ${tag}`);
  return text;
}

const scripts = readdirSync(pageDir).filter((file) => file.endsWith('.js'));
mkdirSync(outDir, {recursive: true});
for (const module of modules) {
  const sources = Object.fromEntries(
      scripts.map((file) => [file, readFileSync(join(pageDir, file), 'utf8')]));
  sources[`${module}.js`] = readFileSync(join(templateDir, 'modules', `${module}.js`), 'utf8');
  const wasm = deflateSync(readFileSync(join(templateDir, 'modules', `${module}.wasm`)), {level: 9});
  // Every < escaped, so that no text of a script can end the element that holds them.
  const payload = JSON.stringify({sources, wasm: wasm.toString('base64')}).replace(/</g, '\\u003c');
  // The export fills in the show's places; none may be taken by the scripts' text.
  if (/@(SHOW|IMAGE)@/.test(payload)) throw new Error('make-one-file.js: a script holds @SHOW@ or @IMAGE@');
  let page = readFileSync(join(pageDir, 'show.html'), 'utf8').replaceAll('@MODULE@', module);
  page = replacedOnce(page, '<link rel="stylesheet" href="style.css">',
                      `<style>\n${inElement(readFileSync(join(pageDir, 'style.css'), 'utf8'), 'style')}</style>`);
  // Opened from disk it plays: the page's scripts come from inside it.
  page = replacedOnce(page, "  if (location.protocol === 'file:') pageCannotLoad();\n", '');
  page = replacedOnce(
      page, '<script type="module" src="show.js" onerror="pageCannotLoad()"></script>',
      `<script id="one-file" type="application/json">${payload}</script>\n` +
          '<script id="one-file-image" type="text/plain">@IMAGE@</script>\n' +
          `<script>\n${inElement(boot, 'script')}</script>`);
  writeFileSync(join(outDir, `${module}.html`), page);
}
