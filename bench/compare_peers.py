#!/usr/bin/python3
"""Sveltra against other HTML minifiers on the same real pages.

  bench/compare_peers.py --cli PATH --corpus DIR [--work DIR] [--sample N --seed S]
                         [--render N] [--render-seeds 1,2] [--at-place] [--tools NAME,...]

For each tool and setting: the pages' bytes before and after, the bytes of each page after
gzip -9 before and after, and how many pages came out bigger. --corpus is a folder made by
../shared/bench/make-corpus.sh (its corpus/ and corpus.manifest); --sample takes N pages at
random (seed S) instead of all of them. With --render N, ../shared/render/render-check.py
judges N pages per seed for every setting (pixel-identical pages), the originals' screenshots
shared between the settings; --at-place has the page rewritten at its place (render-check.py).
The time is the wall time of the whole run over the pages (minify over the whole folder at
once when all pages are taken; the npm peers in one node process), also as a ratio to a plain
copy of the same pages followed by `sync`, measured in the same run. Prints a Markdown table.

The peers: Debian's `minify` (scripts/setup --peers installs it, with chromium and
python3-pil for the renders), and the npm packages @minify-html/node and html-minifier-terser,
installed by this script into WORK/node, a folder of the benchmark's own.
"""
import argparse, gzip, json, os, random, shutil, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.path.join(HERE, '..', '..', 'shared', 'render', 'render-check.py')

ALL5 = 'trim,spaces,comments,empty,join'
# name -> (kind, arguments); Sveltra's are command-line arguments.
SETTINGS = [
    ('Sveltra, the default (four actions, `--keep all`)', 'sveltra', []),
    ('Sveltra, `--best`', 'sveltra', ['--best']),
    ('Sveltra, all five, `--keep all`', 'sveltra', ['--actions', ALL5]),
    ('Sveltra, `--keep none` (the window\'s rules)', 'sveltra', ['--keep', 'none']),
    ('Sveltra, all five, `--keep none`', 'sveltra', ['--actions', ALL5, '--keep', 'none']),
    ('minify (Go), defaults', 'minify', []),
    ('minify-html, defaults', 'minify-html', []),
    ('html-minifier-terser, collapse + comments, conservative', 'terser', []),
]

NODE_DRIVER = r'''
const fs = require('fs');
const [tool, list, outDir] = process.argv.slice(2);
const files = fs.readFileSync(list, 'utf8').split('\n').filter(Boolean);
(async () => {
  for (const f of files) {
    const src = fs.readFileSync(f);
    let out;
    try {
      if (tool === 'minify-html') {
        out = require('@minify-html/node').minify(src, {});
      } else {
        out = Buffer.from(await require('html-minifier-terser').minify(src.toString('latin1'), {
          collapseWhitespace: true, conservativeCollapse: true, removeComments: true}), 'latin1');
      }
    } catch (e) { out = src; }  // a page the tool refuses stays as it was
    fs.writeFileSync(outDir + '/' + require('path').basename(f), out);
  }
})();
'''

def install_node_peers(work):
    node = os.path.join(work, 'node')
    if not os.path.isdir(os.path.join(node, 'node_modules', 'html-minifier-terser')):
        os.makedirs(node, exist_ok=True)
        subprocess.run(['npm', 'install', '--prefix', node, '--no-audit', '--no-fund',
                        '@minify-html/node', 'html-minifier-terser'], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(node, 'driver.js'), 'w') as f:
        f.write(NODE_DRIVER)
    return node

def wrappers(work, cli, node):
    """Programs that read a page on standard input and write the result, as render-check runs them."""
    d = os.path.join(work, 'wrappers')
    os.makedirs(d, exist_ok=True)
    scripts = {
        'minify': '#!/bin/sh\nexec minify --type html\n',
        'minify-html': f'#!/bin/sh\nt=$(mktemp -d); cat > "$t/page.html"; echo "$t/page.html" > "$t/list"; mkdir "$t/out"\n'
                       f'NODE_PATH="{node}/node_modules" node "{node}/driver.js" minify-html "$t/list" "$t/out" && cat "$t/out/page.html"; rm -rf "$t"\n',
        'terser': f'#!/bin/sh\nt=$(mktemp -d); cat > "$t/page.html"; echo "$t/page.html" > "$t/list"; mkdir "$t/out"\n'
                  f'NODE_PATH="{node}/node_modules" node "{node}/driver.js" terser "$t/list" "$t/out" && cat "$t/out/page.html"; rm -rf "$t"\n',
    }
    paths = {}
    for name, text in scripts.items():
        p = os.path.join(d, name)
        with open(p, 'w') as f:
            f.write(text)
        os.chmod(p, 0o755)
        paths[name] = p
    paths['sveltra'] = cli
    return paths

def run_tool(kind, args, pages, out, cli, node):
    os.makedirs(out, exist_ok=True)
    if kind == 'sveltra':
        # The pages' names are unique in the corpus folder.
        subprocess.run([cli, '--quiet', *args, '-o', out, *pages], check=True)
    elif kind == 'minify' and len(pages) == len(os.listdir(os.path.dirname(pages[0]))):
        # The whole folder in one run, as it is timed against Sveltra's.
        subprocess.run(['minify', '--type=html', '-r', '-o', out + '/', os.path.dirname(pages[0]) + '/'], check=True)
        inner = os.path.join(out, os.path.basename(os.path.dirname(pages[0])))
        if os.path.isdir(inner):
            for n in os.listdir(inner):
                os.replace(os.path.join(inner, n), os.path.join(out, n))
            os.rmdir(inner)
    elif kind == 'minify':
        for p in pages:
            with open(p, 'rb') as src, open(os.path.join(out, os.path.basename(p)), 'wb') as dst:
                r = subprocess.run(['minify', '--type', 'html'], stdin=src, stdout=dst)
            if r.returncode != 0:
                shutil.copy(p, os.path.join(out, os.path.basename(p)))
    else:
        lst = os.path.join(out, '..', os.path.basename(out) + '.list')
        with open(lst, 'w') as f:
            f.write('\n'.join(pages) + '\n')
        env = dict(os.environ, NODE_PATH=os.path.join(node, 'node_modules'))
        subprocess.run(['node', os.path.join(node, 'driver.js'), kind, lst, out], check=True, env=env)

def gz(data):
    return len(gzip.compress(data, compresslevel=9, mtime=0))

def copy_seconds(pages, folder):
    """The best of three plain copies of the pages, each followed by a sync."""
    best = None
    for _ in range(3):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        started = time.monotonic()
        subprocess.run(['cp', *pages, folder], check=True)
        subprocess.run(['sync'], check=True)
        seconds = time.monotonic() - started
        best = seconds if best is None else min(best, seconds)
    shutil.rmtree(folder, ignore_errors=True)
    return best

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--corpus', required=True)
    ap.add_argument('--work', default=None)
    ap.add_argument('--sample', type=int, default=0)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--render', type=int, default=0)
    ap.add_argument('--render-seeds', default='1,2')
    ap.add_argument('--tools', default='', help='comma list of setting numbers (1-based) to run; default all')
    ap.add_argument('--at-place', action='store_true', help='render with the page rewritten at its place')
    o = ap.parse_args()
    work = o.work or tempfile.mkdtemp(prefix='peers.')
    os.makedirs(work, exist_ok=True)
    cli = os.path.abspath(o.cli)
    node = install_node_peers(work)
    programs = wrappers(work, cli, node)
    names = sorted(os.listdir(os.path.join(o.corpus, 'corpus')))
    if o.sample:
        random.Random(o.seed).shuffle(names)
        names = sorted(names[:o.sample])
    pages = [os.path.join(o.corpus, 'corpus', n) for n in names]
    before = {n: open(p, 'rb').read() for n, p in zip(names, pages)}
    before_bytes = sum(len(b) for b in before.values())
    before_gz = sum(gz(b) for b in before.values())
    chosen = [SETTINGS[int(i) - 1] for i in o.tools.split(',')] if o.tools else SETTINGS
    seeds = [int(s) for s in o.render_seeds.split(',')] if o.render else []
    print(f'{len(pages)} pages, {before_bytes} bytes, {before_gz} after gzip -9')
    baseline = copy_seconds(pages, os.path.join(work, 'copy'))
    print(f'the plain baseline, cp of the pages + sync: {baseline:.3f} s (best of three)\n')
    head = '| tool and setting | bytes saved | saved after gzip -9 | pages made bigger | time (s) | time / cp + sync |'
    head += ''.join(f' pixel-identical (seed {s}) |' for s in seeds)
    print(head)
    print('|---' * (6 + len(seeds)) + '|')
    for index, (label, kind, args) in enumerate(chosen):
        out = os.path.join(work, f'out{index}')
        shutil.rmtree(out, ignore_errors=True)
        started = time.monotonic()
        run_tool(kind, args, pages, out, cli, node)
        seconds = time.monotonic() - started
        after_bytes = after_gz = bigger = 0
        for n in names:
            data = open(os.path.join(out, n), 'rb').read()
            after_bytes += len(data)
            after_gz += gz(data)
            bigger += len(data) > len(before[n])
        row = (f'| {label} | {100 * (before_bytes - after_bytes) / before_bytes:.2f}% '
               f'| {100 * (before_gz - after_gz) / before_gz:.2f}% | {bigger} of {len(names)} | {seconds:.2f} '
               f'| {seconds / baseline:.1f} |')
        for s in seeds:
            r = subprocess.run(['/usr/bin/python3', RENDER, '--cli', programs[kind], '--corpus', o.corpus,
                                '--n', str(o.render), '--seed', str(s), '--work', os.path.join(work, f'render{index}-{s}'),
                                '--cache', os.path.join(work, 'orig'), '--jobs', '2',
                                *(['--at-place'] if o.at_place else []), '--', *args],
                               capture_output=True, text=True)
            last = r.stdout.strip().splitlines()[-1] if r.stdout.strip() else 'failed'
            row += f' {last} |'
        print(row, flush=True)

if __name__ == '__main__':
    main()
