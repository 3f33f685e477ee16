#!/usr/bin/env python3
"""The web build as a site, ready to be served (zimbly-school-server serve --web DIR, or any web
host for sampler/ alone):

  DIR/index.html                the school edition's page (the school server writes its settings in)
  DIR/sampler/index.html        the Sampler edition's page, with its service worker and manifest
  DIR/sampler/zimbly.HASH.*     the program, its WebAssembly and its data, named after their content
  DIR/sampler/video/*.mp4       the tutorial videos, fetched only when played

Every file that compresses is also written as FILE.gz (gzip -9), which the server sends to a
browser that accepts it. Nothing is downloaded.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import sys

COMPRESSED = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.json')


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Written beside and moved in, so that a server never sends half a file.
    with open(path + '.part', 'wb') as out:
        out.write(data)
    os.replace(path + '.part', path)
    if path.endswith(COMPRESSED):
        with open(path + '.gz.part', 'wb') as raw:
            with gzip.GzipFile(fileobj=raw, mode='wb', compresslevel=9, mtime=0, filename='') as packed:
                packed.write(data)
        os.replace(path + '.gz.part', path + '.gz')


def page(shell, edition, base, files, head):
    text = shell
    text = text.replace('/*ZIMBLY_EDITION*/"sampler"', '/*ZIMBLY_EDITION*/' + json.dumps(edition))
    text = text.replace('/*ZIMBLY_BASE*/""', '/*ZIMBLY_BASE*/' + json.dumps(base))
    text = text.replace('/*ZIMBLY_FILES*/{}', '/*ZIMBLY_FILES*/' + json.dumps(files, sort_keys=True))
    text = text.replace('<link rel="icon" href="data:,">', head)
    return text.encode()


SERVICE_WORKER = '''// The Sampler's offline copy: every file the page needs before its first frame, cached on the
// first visit under this build's version. A new build is a new version of this file, which the
// browser fetches on every visit; it caches the new files and drops the old ones.
const VERSION = %(version)s;
const FILES = %(files)s;
const CACHE = 'zimbly-sampler-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('zimbly-sampler-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // The videos stream in ranges from the network; everything else comes from the cache when the
  // network does not answer. The page itself is asked of the network first, so that a new build
  // shows as soon as it is served.
  if (request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.includes('/video/')) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.match('./', { cacheName: CACHE, ignoreSearch: true })));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then((cached) => cached || fetch(request)));
});
'''


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--built', required=True, help="emcc's output folder (zimbly.html, .js, .wasm, .data)")
    parser.add_argument('--out', required=True)
    parser.add_argument('--icon', required=True)
    parser.add_argument('--videos', required=True)
    args = parser.parse_args()

    sampler = os.path.join(args.out, 'sampler')
    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    files = {}
    for name in ('zimbly.js', 'zimbly.wasm', 'zimbly.data'):
        with open(os.path.join(args.built, name), 'rb') as f:
            data = f.read()
        stem, extension = os.path.splitext(name)
        hashed = '%s.%s%s' % (stem, digest(data), extension)
        write(os.path.join(sampler, hashed), data)
        files[name] = hashed
    with open(args.icon, 'rb') as f:
        icon = f.read()
    write(os.path.join(sampler, 'icon-256.png'), icon)
    os.makedirs(os.path.join(sampler, 'video'))
    for name in sorted(os.listdir(args.videos)):
        if name.endswith('.mp4'):
            shutil.copyfile(os.path.join(args.videos, name), os.path.join(sampler, 'video', name))

    with open(os.path.join(args.built, 'zimbly.html'), encoding='utf-8') as f:
        shell = f.read()
    for placeholder in ('/*ZIMBLY_EDITION*/"sampler"', '/*ZIMBLY_BASE*/""', '/*ZIMBLY_FILES*/{}'):
        if placeholder not in shell:
            sys.exit('package-site: the page has no %s' % placeholder)

    manifest = {
        'name': 'Zimbly', 'short_name': 'Zimbly', 'start_url': './', 'scope': './', 'display': 'fullscreen',
        'orientation': 'any', 'background_color': '#2b6fb3', 'theme_color': '#2b6fb3',
        'icons': [{'src': 'icon-256.png', 'sizes': '256x256', 'type': 'image/png', 'purpose': 'any'}],
    }
    write(os.path.join(sampler, 'manifest.webmanifest'), json.dumps(manifest, indent=1).encode())
    sampler_head = ('<link rel="manifest" href="manifest.webmanifest">\n<link rel="icon" href="icon-256.png">\n'
                    '<link rel="apple-touch-icon" href="icon-256.png">\n<meta name="theme-color" content="#2b6fb3">')
    sampler_page = page(shell, 'sampler', '', files, sampler_head)
    write(os.path.join(sampler, 'index.html'), sampler_page)
    write(os.path.join(args.out, 'index.html'),
          page(shell, 'school', 'sampler/', files, '<link rel="icon" href="sampler/icon-256.png">'))

    cached = ['./', 'manifest.webmanifest', 'icon-256.png'] + sorted(files.values())
    version = digest(sampler_page + icon + json.dumps(cached).encode())
    worker = SERVICE_WORKER % {'version': json.dumps(version), 'files': json.dumps(cached)}
    write(os.path.join(sampler, 'sw.js'), worker.encode())


if __name__ == '__main__':
    main()
