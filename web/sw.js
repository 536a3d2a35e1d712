// Nubelora's service worker: keeps one build's files so the game starts without a network.
// web/dist.py fills in the build's name and the files kept at once (the page, its manifest and
// icons); the page hands over every other file as soon as it has come, so a visit that left early
// keeps what it had. A new build is a new worker, which drops the old build's files.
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

// The world table's answers are never kept: they come from the network or not at all.
const API = /^\/api\//;
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

// A file of this build the page has: fetched again only where the cache lacks it, which the
// browser's own cache answers (the hashed names are kept for a year).
function keep(cache, url) {
  const path = new URL(url).pathname;
  if (new URL(url).origin !== self.location.origin || !HASHED.test(path)) {
    return Promise.resolve();
  }
  return cache.match(url).then((kept) => kept || cache.add(url)).catch(() => {});
}

self.addEventListener("message", (event) => {
  const urls = (event.data && event.data.keep) || [];
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(urls.map((u) => keep(cache, u)))));
});

// The page (and its manifest) asks the network first, so a new build is seen at once; the hashed
// files never change under their names and come from the cache whenever it holds them, and are
// kept when they come from the network.
function fromNetworkFirst(request) {
  return fetch(request).catch(() => caches.match(request, {ignoreSearch: true}));
}

function fromCacheFirst(request) {
  return caches.match(request).then((kept) => kept || fetch(request).then((reply) => {
    if (reply.ok) {
      const copy = reply.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return reply;
  }));
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin ||
      API.test(url.pathname)) {
    return;
  }
  const hashed = HASHED.test(url.pathname);
  event.respondWith(hashed ? fromCacheFirst(event.request) : fromNetworkFirst(event.request));
});
