// The studio's content kept in the browser's storage (IndexedDB), so that the show and its edits
// are there again after a reload, a closed tab or offline. One record: the last content.
const kDatabase = 'studio';
const kStore = 'content';
const kKey = 'current';

function opened() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(kDatabase, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(kStore);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function run(mode, work) {
  const database = await opened();
  try {
    return await new Promise((resolve, reject) => {
      const transaction = database.transaction(kStore, mode);
      const request = work(transaction.objectStore(kStore));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
}

// The content last kept, or null: {program, showName, startedFrom, files: Map, unread: Map}.
export async function keptContent() {
  const record = await run('readonly', (store) => store.get(kKey));
  if (!record) return null;
  return {...record, files: new Map(record.files), unread: new Map(record.unread)};
}

export function keepContent({program, showName, startedFrom, files, unread}) {
  return run('readwrite', (store) => store.put(
      {program, showName, startedFrom, files: [...files], unread: [...unread]}, kKey));
}
