// The studio: content files picked or dropped (or a zip of them) are checked by the program's
// own module with the reader of the native --content, and the show they make starts at once in
// the preview, the show's page in a frame; every fault is listed with its file and line, and so
// is every warning (what the program only guards: the show runs all the same). The
// text files can be edited here, each change checked and the show restarted; the DOS program,
// the content as a zip, a stand-alone page and one file of the show are made here too, as
// --export-dos, --export-web and --export-html make them. After one visit it works offline (studio_offline.js).
//
// The query string goes on to the preview (args=..., capture=...: docs/web.md), and
// window.studio tells a test or a curious user the state, the faults and the restarts.
import {unzipSync, zipSync} from './fflate.js';
import {importFiles, setUpImport, setUpPhotoStart, sortOut} from './studio_import.js';
import {oneFilePage} from './studio_one_file.js';
import {readPicked} from './studio_intake.js';
import {keepContent, keptContent} from './studio_store.js';

const programSelect = document.getElementById('program');
const fileInput = document.getElementById('files');
const drop = document.getElementById('drop');
const stateLine = document.getElementById('state');
const preview = document.getElementById('preview');
const faultList = document.getElementById('faults');
const warningList = document.getElementById('warnings');
const fileList = document.getElementById('file-list');
const textSelect = document.getElementById('text-file');
const editor = document.getElementById('editor');
const lineNumbers = document.getElementById('line-numbers');
const refusedList = document.getElementById('refused');
const showNameInput = document.getElementById('show-name');
const startChoice = document.getElementById('start-from');
const restartButton = document.getElementById('restart');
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
const kShows = {scrollshow: 'scrollshow', 'scrollshow-demo': 'scrollshow', zoomshow: 'zoomshow'};

const studio = {state: 'loading', program: programSelect.value, faults: [], warnings: [], refused: [],
                notUsed: [], restarts: 0, showName: '', startedFrom: ''};
window.studio = studio;

const files = new Map();  // name -> bytes, the content as it stands, edits included
const unread = new Map();  // name -> size of a file too large for content, left unread
const checkers = new Map();  // program -> its module, which checks content and writes EXEs
const contentNames = new Map();  // program -> its content's file names
let siteFiles = null;  // studio-files.json: the page's files and what is kept offline
let image = null;  // the last good content's image bytes
let unsaved = false;  // edits not yet in the browser's storage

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

async function namesOf(program) {
  if (!contentNames.has(program)) {
    const module = await checker(program);
    contentNames.set(program, text(module, '_web_content_file_names').split('\n').filter(Boolean));
  }
  return contentNames.get(program);
}

// --- The content: files and zips in, the program chosen by the files it holds. Nothing changes
// until all that was given has been read and taken.

function listRefused(lines) {
  studio.refused = lines;
  refusedList.replaceChildren(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  refusedList.hidden = lines.length === 0;
}

async function addFiles(picked, {startedFrom = null, showName = null} = {}) {
  if (picked.length === 0) return;
  // Photos and sounds to import are made into content files once the content files are in.
  const {content: list, imports} = await sortOut(picked);
  const names = new Set([...await namesOf('scrollshow'), ...await namesOf('zoomshow')]);
  const largest = (await checker(programSelect.value))._web_largest_content_file();
  const taken = await readPicked(list, names, largest);
  if (taken.faults.length > 0) {
    listRefused(taken.faults.map((line) => `Not taken: ${line}`));
    setState(studio.state, `${list.map((file) => file.name).join(', ')} not taken: the content ` +
                           'is as it was.', true);
    return;
  }
  listRefused([]);
  // Several files or a zip are a content set of their own; a single file replaces its namesake.
  if (taken.whole) {
    files.clear();
    unread.clear();
    studio.notUsed = [];
  }
  for (const [name, bytes] of taken.files) {
    files.set(name, bytes);
    unread.delete(name);
  }
  for (const [name, size] of taken.unread) {
    files.delete(name);
    unread.set(name, size);
  }
  studio.notUsed = [...studio.notUsed.filter(({name}) => !taken.notUsed.some((n) => n.name === name)),
                    ...taken.notUsed];
  if (startedFrom) studio.startedFrom = startedFrom;
  if (showName) setShowName(showName);
  if (files.has('show.txt')) programSelect.value = 'scrollshow';
  else if (files.has('credits.txt')) programSelect.value = 'zoomshow';
  if (imports.length) await importFiles(imports, {files, program: programSelect.value});
  await check();
}

function listFiles(names) {
  const others = [...files.keys(), ...unread.keys()].filter((name) => !names.includes(name));
  const item = (line) => {
    const element = document.createElement('li');
    element.textContent = line;
    return element;
  };
  fileList.replaceChildren(
      ...names.map((name) => item(files.has(name)    ? `${name} (${files.get(name).length} bytes)`
                                  : unread.has(name) ? `${name} (${unread.get(name)} bytes, not read)`
                                                     : `${name} (missing)`)),
      ...others.map((name) => item(`${name}: not used, ${studio.program} reads no file of this name`)),
      ...studio.notUsed.map(({name, why}) => item(`${name}: not used, ${why}`)));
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
  numberLines();
}

// The editor's line numbers, beside it.
function numberLines() {
  const count = editor.value.split('\n').length;
  lineNumbers.textContent = Array.from({length: count}, (_, i) => i + 1).join('\n');
  lineNumbers.scrollTop = editor.scrollTop;
}

// Faults or warnings, a line each; each at a line of a text file leads to that line in the
// editor.
function listLines(list, lines) {
  list.replaceChildren(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    if (/: [^:\s]+\.txt:\d+: /.test(line)) {
      item.className = 'at-line';
      item.tabIndex = 0;
      item.addEventListener('click', () => goToFault(line));
      item.addEventListener('keydown', (event) => event.key === 'Enter' && goToFault(line));
    }
    return item;
  }));
  list.hidden = lines.length === 0;
}

// A fault's (or a warning's) line in the editor: its file chosen, the line selected.
function goToFault(line) {
  const match = /: ([^:\s]+\.txt):(\d+): /.exec(line);
  if (!match || !files.has(match[1])) return;
  textSelect.value = match[1];
  showText();
  const lines = editor.value.split('\n');
  const number = Math.min(Number(match[2]), lines.length);
  const from = lines.slice(0, number - 1).reduce((n, l) => n + l.length + 1, 0);
  editor.focus();
  editor.setSelectionRange(from, from + lines[number - 1].length);
  const lineHeight = editor.scrollHeight / lines.length;
  editor.scrollTop = Math.max(0, (number - 3) * lineHeight);
}

// --- The show's name, from which the downloads are named.

// The DOS program's name: eight letters or digits of the show's name; the shipped programs keep
// their own.
function exeName(program, showName) {
  const dosProgram = {scrollshow: 'SCROLL.EXE', zoomshow: 'ZOOMSHOW.EXE'}[program];
  if (showName === program || !showName) return dosProgram;
  const stem = showName.toUpperCase().replace(/[^A-Z0-9_-]/g, '').slice(0, 8);
  return stem ? `${stem}.EXE` : dosProgram;
}

function fileStem() {
  return studio.showName.replace(/[^A-Za-z0-9_.-]+/g, '-').replace(/^[-.]+/, '') || studio.program;
}

function setShowName(name) {
  studio.showName = name;
  showNameInput.value = name;
}

// --- Kept in the browser: every change, once checked.

function keep() {
  return keepContent({program: programSelect.value, showName: studio.showName,
                      startedFrom: studio.startedFrom, files, unread})
      .then(() => {
        unsaved = false;
      }, () => {
        // No storage (a private window may have none): the warning on leaving stays on.
      });
}

window.addEventListener('beforeunload', (event) => {
  if (!unsaved) return;
  event.preventDefault();
  event.returnValue = '';
});

// The shipped shows' content, to start from.
async function startFrom(show) {
  const zip = `${show}-content.zip`;
  const bytes = await fetchBytes(zip);
  programSelect.value = kShows[show];
  await addFiles([new File([bytes], zip)], {startedFrom: show, showName: show});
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
  // A shipped show's name, not the user's own, follows the program.
  if (kShows[studio.showName] && kShows[studio.showName] !== program) setShowName(program);
  const module = await checker(program);
  listFiles(await namesOf(program));
  keep();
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
  studio.warnings = faultCount > 0 ? [] : text(module, '_web_content_warnings').split('\n').filter(Boolean);
  listLines(warningList, studio.warnings);
  if (faultCount > 0) {
    studio.faults = text(module, '_web_messages').split('\n').filter(Boolean);
    listLines(faultList, studio.faults);
    preview.hidden = true;
    preview.src = 'about:blank';
    restartButton.hidden = true;
    image = null;
    // The content as it stands can be taken away with its faults.
    for (const button of Object.values(downloads)) button.disabled = button !== downloads.content;
    const many = studio.faults.length > 1;
    setState('faulty', `${studio.faults.length} fault${many ? 's' : ''} in the content: the ` +
                       `show starts once ${many ? 'they are' : 'it is'} mended.`, true);
    return;
  }
  studio.faults = [];
  listLines(faultList, []);
  const at = module._web_image_area();
  image = module.HEAPU8.slice(at, at + module._web_image_bytes());
  window.studioPreview = {image, name: program};
  studio.restarts++;
  // The preview is the program's page; a new load is a new run from the start.
  const query = new URLSearchParams(location.search);
  query.set('preview', String(studio.restarts));
  preview.src = `${program}.html?${query}`;
  preview.hidden = false;
  restartButton.hidden = true;
  for (const button of Object.values(downloads)) button.disabled = false;
  const warned = studio.warnings.length;
  setState('running', `The show runs (start ${studio.restarts})` +
                      (warned ? `, with ${warned} warning${warned > 1 ? 's' : ''} on the content.` : '.'));
}

// The studio's state follows the preview's show: ended, with a button that starts it again.
function followShow() {
  if (studio.state !== 'running' && studio.state !== 'ended') return;
  // The page of this start's, not the one it replaces, which may still be there for a moment.
  let shown = null;
  try {
    if (preview.contentWindow?.location.href === preview.src) shown = preview.contentWindow.show;
  } catch {
    return;
  }
  if (studio.state === 'running' && shown?.state === 'ended') {
    const {outcome, exitCode, endMs} = shown.result;
    setState('ended', `The show has ended (${outcome === 'exited' ? `exit code ${exitCode}` : outcome}` +
                      ` after ${(endMs / 1000).toFixed(1)} s).`);
    restartButton.hidden = false;
  }
}
setInterval(followShow, 250);
restartButton.addEventListener('click', () => check());

// Keys typed on the studio outside its fields go to the preview's show, as if it had the focus.
for (const type of ['keydown', 'keyup']) {
  document.addEventListener(type, (event) => {
    const target = event.target;
    if (target.closest && target.closest('input, textarea, select, button')) return;
    const shown = preview.contentDocument;
    if (preview.hidden || !shown || !preview.contentWindow.show) return;
    const copy = new KeyboardEvent(type, {
      code: event.code, key: event.key, repeat: event.repeat, ctrlKey: event.ctrlKey,
      altKey: event.altKey, metaKey: event.metaKey, shiftKey: event.shiftKey, bubbles: true,
      cancelable: true,
    });
    shown.dispatchEvent(copy);
    if (copy.defaultPrevented) event.preventDefault();
  });
}

let editTimer = 0;
editor.addEventListener('input', () => {
  const name = textSelect.value;
  if (!name) return;
  files.set(name, new TextEncoder().encode(editor.value));
  unsaved = true;
  numberLines();
  clearTimeout(editTimer);
  editTimer = setTimeout(check, kEditPauseMs);
});
textSelect.addEventListener('change', showText);
programSelect.addEventListener('change', () => check());
editor.addEventListener('scroll', () => {
  lineNumbers.scrollTop = editor.scrollTop;
});
// The same file picked again is read again: the input forgets what it held.
fileInput.addEventListener('change', () => {
  const picked = [...fileInput.files];
  fileInput.value = '';
  addFiles(picked);
});
// A drop anywhere on the page is taken.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) drop.classList.remove('over');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  addFiles([...event.dataTransfer.files]);
});
showNameInput.addEventListener('change', () => {
  setShowName(showNameInput.value.trim());
  keep();
});
document.getElementById('start-again').addEventListener('click', () => guarded(async () => {
  const show = startChoice.value;
  if (!kShows[show]) return;  // a start that another part of the studio makes
  if (files.size && !confirm(`Start again from ${show}? The content now in the studio is replaced.`)) return;
  await startFrom(show);
}));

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
  save(exeName(studio.program, studio.showName), module.HEAPU8.slice(out, out + size));
}));

// The files the program reads, as they stand: those it does not use stay out.
downloads.content.addEventListener('click', () => guarded(async () => {
  const names = await namesOf(studio.program);
  const used = [...files].filter(([name]) => names.includes(name));
  save(`${fileStem()}-content.zip`, zipSync(Object.fromEntries(used)));
}));

// The show's site as --export-web writes it: the page's files, the module, the page, the image.
downloads.page.addEventListener('click', () => guarded(async () => {
  const program = studio.program;
  const site = {};
  for (const file of [...siteFiles.page, `${program}.js`, `${program}.wasm`, `${program}.html`]) {
    site[file] = await fetchBytes(file);
  }
  site[`${program}.image`] = image;
  // Served as a directory, the site opens at its show.
  site['index.html'] = new TextEncoder().encode(
      `<!DOCTYPE html>\n<meta charset="utf-8">\n<title>${program}</title>\n` +
      `<meta http-equiv="refresh" content="0; url=${program}.html">\n` +
      `<a href="${program}.html">${program}</a>\n`);
  // The mark of a site that --export-web wrote, which lets a later export replace its files.
  site['.dosshows-site'] = new TextEncoder().encode(`${program} web site\n`);
  save(`${fileStem()}-page.zip`, zipSync(site));
}));

// The show as one HTML file that plays opened from disk, as --export-html writes it.
downloads.oneFile.addEventListener('click', () => guarded(async () => {
  const program = studio.program;
  save(`${fileStem()}.html`, await oneFilePage(await checker(program), program, program));
}));

// --- Start.

async function start() {
  // Opened from disk the preview cannot run; the page says to serve it (studio.html).
  if (location.protocol === 'file:') {
    studio.state = 'failed';
    return;
  }
  try {
    siteFiles = await (await fetch('studio-files.json')).json();
    await Promise.all([namesOf('scrollshow'), namesOf('zoomshow')]);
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
  // The content of the last visit, kept in the browser; else the first of the shipped shows.
  let kept = null;
  try {
    kept = await keptContent();
  } catch {
    // no storage: a start from a shipped show
  }
  if (kept && kept.files.size + kept.unread.size > 0) {
    for (const [name, bytes] of kept.files) files.set(name, bytes);
    for (const [name, size] of kept.unread) unread.set(name, size);
    programSelect.value = kept.program;
    studio.startedFrom = kept.startedFrom;
    setShowName(kept.showName);
    if (kShows[kept.startedFrom]) startChoice.value = kept.startedFrom;
    await check();
  } else {
    await guarded(() => startFrom(startChoice.value));
  }
}

start();
