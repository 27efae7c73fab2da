// Keeps the site for play without a network: every file of the site is stored on the first visit
// and served from the store from then on. The build writes the site's files and its version.
'use strict';
var VERSION = '@KRIBBELNEST_SITE_VERSION@';
var FILES = [@KRIBBELNEST_SITE_FILES@];
var STORE = 'kribbelnest-' + VERSION;

self.addEventListener('install', function (event) {
    event.waitUntil(caches.open(STORE).then(function (store) { return store.addAll(FILES); })
        .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.indexOf('kribbelnest-') === 0 && name !== STORE;
        }).map(function (name) { return caches.delete(name); }));
    }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
    if (event.request.method !== 'GET') return;
    // The settings in the address do not make another page.
    event.respondWith(caches.open(STORE).then(function (store) {
        return store.match(event.request, { ignoreSearch: true }).then(function (stored) {
            return stored || fetch(event.request);
        });
    }));
});
