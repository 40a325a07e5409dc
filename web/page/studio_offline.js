// The studio's service worker: keeps every file of the site (studio-files.json names them) so
// that the studio and the shows work offline after one visit. Answers come from the network
// while there is one, so a rebuilt site is seen at once, and from the kept copies without.
const kCache = 'studio';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const list = await (await fetch('studio-files.json', {cache: 'no-store'})).json();
    const cache = await caches.open(kCache);
    await cache.addAll(list.all);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // Kept by path: a page's query (the studio's preview count, a show's args) is not a new file.
  // The site's root is its index.
  const key = url.origin + url.pathname + (url.pathname.endsWith('/') ? 'index.html' : '');
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) cache.put(key, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(key);
      if (kept) return kept;
      throw error;
    }
  })());
});
