// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's files in a cache named for the version,
// so that the game loads and plays with no network, and drops the caches of other
// versions once this one is in place. Online, every file is asked of the server first
// (and the cache kept up to date with it), so a new version is played as soon as it is
// served; only when the server cannot be reached does the cache answer. Nothing of
// another origin is fetched or kept. The best score is in IndexedDB, which no version's
// files touch.
const kVersion = '@PROJECT_VERSION@';
const kCache = `quillenmarsh-${kVersion}`;
const kFiles = ['./', @QM_PAGE_FILE_LIST@];
const kKept = new Set(kFiles.map((file) => new URL(file, self.location).href));

// Asked again of the server, never taken from the browser's HTTP cache unchecked: the
// files of one version must not be mixed with another's.
const fresh = (request) => new Request(request, { cache: 'no-cache' });

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => fresh(new Request(file)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('quillenmarsh-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

async function answer(request) {
  const url = new URL(request.url);
  // The page itself is kept once, whatever its query (?replay=NAME).
  const key = request.mode === 'navigate' ? new URL('./', self.location).href
                                          : url.origin + url.pathname;
  try {
    const response = await fetch(fresh(request));
    if (response.ok && kKept.has(key)) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(key, copy));
    }
    return response;
  } catch (offline) {
    const kept = await caches.match(key, { cacheName: kCache });
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
