// What the studio takes from files picked or dropped, or from a zip of them: everything is read
// and checked before the content changes, so that a refusal leaves the content as it was. Names
// are matched as DOS matches them (SHOW.TXT is show.txt); only content files are taken, and a
// zip is bounded in what it unpacks, so that a zip bomb costs neither time nor memory.
import {unzipSync} from './fflate.js';

// A zip larger than this many of the largest content files, or whose content files unpack to
// more, is refused: no show's content holds more.
const kLargestZipFiles = 16;

function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

// The name a file goes by in the content.
export function dosName(path) {
  return baseName(path).toLowerCase();
}

export function isZip(name) {
  return name.toLowerCase().endsWith('.zip');
}

const kNotContent = 'no show reads a file of this name';

// Folders, and the resource forks some archivers add.
function isArchiverLitter(path) {
  const name = baseName(path);
  return !name || path.startsWith('__MACOSX/') || name.startsWith('._');
}

// Reads the list (File objects); names is the set of content file names, largest the largest
// content file in bytes. Gives the files read (name -> bytes), the files too large to read
// (name -> size), the files not used (each {name, why}), and the faults that refuse it all.
// whole: whether it is a content set of its own (several files or a zip) or one file to put in.
export async function readPicked(list, names, largest) {
  const taken = {
    files: new Map(),
    unread: new Map(),
    notUsed: [],
    faults: [],
    whole: list.length > 1 || list.some((file) => isZip(file.name)),
  };
  const from = new Map();  // content name -> the path it was taken from
  const take = (path, where) => {
    const name = dosName(path);
    if (!names.has(name)) {
      taken.notUsed.push({name: path, why: kNotContent});
      return null;
    }
    if (from.has(name)) {
      taken.faults.push(`${where}${path}: a second ${name} (the first is ${from.get(name)})`);
      return null;
    }
    from.set(name, path);
    return name;
  };
  for (const file of list) {
    if (isZip(file.name)) {
      await readZip(file, taken, take, largest);
      continue;
    }
    const name = take(file.name, '');
    if (!name) continue;
    if (file.size > largest) {
      taken.unread.set(name, file.size);
    } else {
      taken.files.set(name, new Uint8Array(await file.arrayBuffer()));
    }
  }
  return taken;
}

async function readZip(file, taken, take, largest) {
  const bound = kLargestZipFiles * largest;
  if (file.size > bound) {
    taken.faults.push(`${file.name}: ${file.size} bytes, more than a zip of content files holds`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  // First the entries' names and sizes alone, nothing unpacked; then the content files.
  const wanted = new Map();  // path -> content name
  let total = 0;
  try {
    unzipSync(bytes, {
      filter: ({name: path, originalSize}) => {
        if (isArchiverLitter(path)) return false;
        const name = take(path, `${file.name}: `);
        if (!name) return false;
        if (originalSize > largest) {
          taken.unread.set(name, originalSize);
        } else {
          wanted.set(path, name);
          total += originalSize;
        }
        return false;
      },
    });
    if (wanted.size === 0 && taken.unread.size === 0) {
      taken.faults.push(`${file.name}: holds no content file`);
      return;
    }
    if (total > bound) {
      taken.faults.push(`${file.name}: its content files unpack to ${total} bytes, more than ` +
                        `${bound}, which no show's content holds`);
      return;
    }
    const entries = unzipSync(bytes, {filter: ({name: path}) => wanted.has(path)});
    for (const [path, content] of Object.entries(entries)) taken.files.set(wanted.get(path), content);
  } catch (error) {
    taken.faults.push(`${file.name}: not a zip file this page can read (${error.message})`);
  }
}
