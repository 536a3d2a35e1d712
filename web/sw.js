// Nubelora's service worker: keeps one build's files so the game starts without a network.
// web/dist.py fills in the build's name and its files; a new build is a new worker, which fetches
// its files on the next visit with a network and drops the old build's.
"use strict";
const BUILD = "/*BUILD*/";
const FILES = [/*FILES*/];
const CACHE = "nubelora-" + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("nubelora-") && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page (and its manifest) asks the network first, so a new build is seen at once; the hashed
// files never change under their names and come from the cache whenever it holds them.
function fromNetworkFirst(request) {
  return fetch(request).catch(() => caches.match(request, {ignoreSearch: true}));
}

function fromCacheFirst(request) {
  return caches.match(request).then((kept) => kept || fetch(request));
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) {
    return;
  }
  const hashed = /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(url.pathname);
  event.respondWith(hashed ? fromCacheFirst(event.request) : fromNetworkFirst(event.request));
});
