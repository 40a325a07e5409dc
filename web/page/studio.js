// The studio: content files picked or dropped (or a zip of them) are checked by the program's
// own module with the reader of the native --content, and the show they make starts at once in
// the preview, the show's page in a frame; every fault is listed with its file and line. The
// text files can be edited here, each change checked and the show restarted; the DOS program,
// the content as a zip, a stand-alone page and one file of the show are made here too, as
// --export-dos, --export-web and --export-html make them. After one visit it works offline (studio_offline.js).
//
// The query string goes on to the preview (args=..., capture=...: docs/web.md), and
// window.studio tells a test or a curious user the state, the faults and the restarts.
import {unzipSync, zipSync} from './fflate.js';
import {importFiles, setUpImport, setUpPhotoStart, sortOut} from './studio_import.js';
import {oneFilePage} from './studio_one_file.js';

const programSelect = document.getElementById('program');
const fileInput = document.getElementById('files');
const drop = document.getElementById('drop');
const stateLine = document.getElementById('state');
const preview = document.getElementById('preview');
const faultList = document.getElementById('faults');
const fileList = document.getElementById('file-list');
const textSelect = document.getElementById('text-file');
const editor = document.getElementById('editor');
const downloads = {
  dos: document.getElementById('download-dos'),
  content: document.getElementById('download-content'),
  page: document.getElementById('download-page'),
  video: document.getElementById('download-video'),
  oneFile: document.getElementById('download-one-file'),
};
// The video is the preview's: its Video button opens its panel there (video_maker.js).
downloads.video.addEventListener('click', () => {
  preview.contentDocument?.getElementById('video')?.click();
});

const kEditPauseMs = 300;  // a change is checked once typing pauses this long
const kLargestZipFiles = 16;  // a zip larger than this many of the largest content files is refused

const studio = {state: 'loading', program: programSelect.value, faults: [], restarts: 0};
window.studio = studio;

const files = new Map();  // name -> bytes, the content as it stands, edits included
const unread = new Map();  // name -> size of a file too large for content, left unread
const checkers = new Map();  // program -> its module, which checks content and writes EXEs
let siteFiles = null;  // studio-files.json: the page's files and what is kept offline
let image = null;  // the last good content's image bytes

function setState(state, text, failed = false) {
  studio.state = state;
  stateLine.textContent = text;
  stateLine.classList.toggle('failed', failed);
}

async function fetchBytes(file) {
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file}: the server answered ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The program's module, loaded once: the same module the show's page runs.
async function checker(program) {
  if (!checkers.has(program)) {
    checkers.set(program, import(`./${program}.js`).then(({default: create}) => create({page: {}})));
  }
  return checkers.get(program);
}

function text(module, call) {
  return module.UTF8ToString(module[call]());
}

// --- The content: files and zips in, the program chosen by the files it holds.

function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

function keep(name, bytes) {
  files.set(name, bytes);
  unread.delete(name);
}

function leaveUnread(name, size) {
  files.delete(name);
  unread.set(name, size);
}

async function addFiles(picked) {
  // Photos and sounds to import are made into content files once the content files are in.
  const {content: list, imports} = await sortOut(picked);
  // A file larger than any content file is not read, nor a zip entry unpacked, so that a wrong
  // file or a zip bomb costs no memory; the check names it with its size.
  const largest = (await checker(programSelect.value))._web_largest_content_file();
  const isZipFile = (file) => file.name.toLowerCase().endsWith('.zip');
  // Several files or a zip are a content set of their own; a single file replaces its namesake.
  if (list.length > 1 || list.some(isZipFile)) {
    files.clear();
    unread.clear();
  }
  for (const file of list) {
    const isZip = isZipFile(file);
    if (!isZip && file.size > largest) {
      leaveUnread(file.name, file.size);
      continue;
    }
    if (isZip && file.size > kLargestZipFiles * largest) {
      setState('faulty', `${file.name}: ${file.size} bytes, more than a zip of content files holds`,
               true);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (isZip) {
      let entries;
      try {
        entries = unzipSync(bytes, {
          filter: ({name, originalSize}) => {
            if (originalSize <= largest) return true;
            leaveUnread(baseName(name), originalSize);
            return false;
          },
        });
      } catch (error) {
        setState('faulty', `${file.name}: not a zip file this page can read (${error.message})`,
                 true);
        return;
      }
      for (const [path, content] of Object.entries(entries)) {
        const name = baseName(path);
        // Folders, and the resource forks some archivers add.
        if (name && !path.startsWith('__MACOSX/') && !name.startsWith('._')) keep(name, content);
      }
    } else {
      keep(file.name, bytes);
    }
  }
  if (files.has('show.txt')) programSelect.value = 'scrollshow';
  else if (files.has('credits.txt')) programSelect.value = 'zoomshow';
  if (imports.length) await importFiles(imports, {files, program: programSelect.value});
  await check();
}

function listFiles(names) {
  fileList.replaceChildren(...names.map((name) => {
    const item = document.createElement('li');
    item.textContent = files.has(name)  ? `${name} (${files.get(name).length} bytes)`
                       : unread.has(name) ? `${name} (${unread.get(name)} bytes, not read)`
                                          : `${name} (missing)`;
    return item;
  }));
  const texts = names.filter((name) => name.endsWith('.txt') && files.has(name));
  const chosen = textSelect.value;
  textSelect.replaceChildren(...texts.map((name) => new Option(name, name)));
  if (texts.includes(chosen)) textSelect.value = chosen;
  showText();
}

function showText() {
  const name = textSelect.value;
  editor.disabled = !name;
  editor.value = name ? new TextDecoder().decode(files.get(name)) : '';
}

// --- Checking and running.

let checking = Promise.resolve();

// Checks the content as it stands and restarts the show with it, or lists its faults.
function check() {
  checking = checking.then(checkNow);
  return checking;
}

async function checkNow() {
  const program = programSelect.value;
  studio.program = program;
  const module = await checker(program);
  const names = text(module, '_web_content_file_names').split('\n').filter(Boolean);
  listFiles(names);
  module._web_content_clear();
  for (const [name, bytes] of files) {
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    module.ccall('web_content_add', null, ['string', 'number', 'number'], [name, at, bytes.length]);
    module._free(at);
  }
  for (const [name, size] of unread) {
    module.ccall('web_content_add_unread', null, ['string', 'number'], [name, size]);
  }
  const faultCount = module._web_content_load();
  if (faultCount > 0) {
    studio.faults = text(module, '_web_messages').split('\n').filter(Boolean);
    faultList.replaceChildren(...studio.faults.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    faultList.hidden = false;
    preview.hidden = true;
    preview.src = 'about:blank';
    image = null;
    for (const button of Object.values(downloads)) button.disabled = true;
    const many = studio.faults.length > 1;
    setState('faulty', `${studio.faults.length} fault${many ? 's' : ''} in the content: the ` +
                       `show starts once ${many ? 'they are' : 'it is'} mended.`, true);
    return;
  }
  studio.faults = [];
  faultList.hidden = true;
  const at = module._web_image_area();
  image = module.HEAPU8.slice(at, at + module._web_image_bytes());
  window.studioPreview = {image, name: program};
  studio.restarts++;
  // The preview is the program's page; a new load is a new run from the start.
  const query = new URLSearchParams(location.search);
  query.set('preview', String(studio.restarts));
  preview.src = `${program}.html?${query}`;
  preview.hidden = false;
  for (const button of Object.values(downloads)) button.disabled = false;
  setState('running', `The show runs (start ${studio.restarts}).`);
}

let editTimer = 0;
editor.addEventListener('input', () => {
  const name = textSelect.value;
  if (!name) return;
  files.set(name, new TextEncoder().encode(editor.value));
  clearTimeout(editTimer);
  editTimer = setTimeout(check, kEditPauseMs);
});
textSelect.addEventListener('change', showText);
programSelect.addEventListener('change', () => check());
fileInput.addEventListener('change', () => addFiles([...fileInput.files]));
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  addFiles([...event.dataTransfer.files]);
});

// --- Downloads.

function save(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function guarded(work) {
  try {
    await work();
  } catch (error) {
    setState(studio.state, error.message, true);
  }
}

// The DOS program with the content's image written into it, as --export-dos writes it.
downloads.dos.addEventListener('click', () => guarded(async () => {
  const module = await checker(studio.program);
  const dosProgram = text(module, '_web_dos_program');
  const exe = await fetchBytes(dosProgram);
  const at = module._malloc(exe.length);
  module.HEAPU8.set(exe, at);
  const size = module._web_export_dos(at, exe.length);
  module._free(at);
  if (size < 0) throw new Error(text(module, '_web_messages'));
  const out = module._web_exported();
  save(dosProgram, module.HEAPU8.slice(out, out + size));
}));

downloads.content.addEventListener('click', () => {
  save(`${studio.program}-content.zip`, zipSync(Object.fromEntries(files)));
});

// The show's site as --export-web writes it: the page's files, the module, the page, the image.
downloads.page.addEventListener('click', () => guarded(async () => {
  const program = studio.program;
  const site = {};
  for (const file of [...siteFiles.page, `${program}.js`, `${program}.wasm`, `${program}.html`]) {
    site[file] = await fetchBytes(file);
  }
  site[`${program}.image`] = image;
  // The mark of a site that --export-web wrote, which lets a later export replace its files.
  site['.dosshows-site'] = new TextEncoder().encode(`${program} web site\n`);
  save(`${program}-page.zip`, zipSync(site));
}));

// The show as one HTML file that plays opened from disk, as --export-html writes it.
downloads.oneFile.addEventListener('click', () => guarded(async () => {
  const program = studio.program;
  save(`${program}.html`, await oneFilePage(await checker(program), program, program));
}));

// --- Start.

async function start() {
  try {
    siteFiles = await (await fetch('studio-files.json')).json();
    await checker(programSelect.value);
  } catch (error) {
    setState('failed', `The studio could not be loaded: ${error.message}`, true);
    return;
  }
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('studio_offline.js').catch(() => {});
  }
  setUpImport(document.getElementById('import'));
  setUpPhotoStart(document.getElementById('photo-start'), addFiles);
  setState('empty', 'Pick or drop a show\'s content files to start.');
}

start();
