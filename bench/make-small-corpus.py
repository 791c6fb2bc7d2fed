#!/usr/bin/env python3
"""A corpus of generated HTML-like pages, for benchmarks on a machine without
../shared/bench/make-corpus.sh.

    make-small-corpus.py TARGET_DIR [--files N] [--big-mb M]

Writes TARGET_DIR/corpus/NNNN-page.html (N pages, default 400) and
TARGET_DIR/big-100M.html (M MB of pages in a row, default 100), laid out as
make-corpus.sh lays out its corpus. The pages are indented, with tabs, runs
of spaces, comments, blank lines, scripts, styles and pre blocks, so every
action has work. The same arguments give the same bytes.
"""
import argparse
import os
import random

WORDS = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()


def page(rng: random.Random) -> str:
    def words(n):
        return " ".join(rng.choice(WORDS) for _ in range(n))

    out = ["<!DOCTYPE html>", "<html>", "  <head>", f"    <title>{words(3)}</title>",
           "    <style>", "      p  {  margin: 0 }", "    </style>", "  </head>", "  <body>"]
    for _ in range(rng.randint(20, 120)):
        kind = rng.random()
        pad = " " * rng.choice((4, 6, 8)) if rng.random() < 0.8 else "\t\t"
        if kind < 0.55:
            out.append(f"{pad}<p>{words(rng.randint(3, 30))}  <b>{words(2)}</b>\t{words(4)}</p>   ")
        elif kind < 0.7:
            out.append(f"{pad}<!-- {words(rng.randint(1, 8))} -->")
        elif kind < 0.8:
            out.append("")
        elif kind < 0.88:
            out += [f"{pad}<ul>"] + [f"{pad}  <li><a href=\"#{i}\">{words(2)}</a></li>" for i in range(5)] + [f"{pad}</ul>"]
        elif kind < 0.94:
            out += [f"{pad}<script>", f"{pad}  var x = {rng.randint(0, 99)};  // {words(3)}", f"{pad}</script>"]
        else:
            out += [f"{pad}<pre>", f"  {words(4)}", f"    {words(3)}</pre>"]
    out += ["  </body>", "</html>", ""]
    return ("\r\n" if rng.random() < 0.5 else "\n").join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target")
    parser.add_argument("--files", type=int, default=400)
    parser.add_argument("--big-mb", type=int, default=100)
    args = parser.parse_args()
    rng = random.Random(1)
    pages = [page(rng).encode() for _ in range(args.files)]
    folder = os.path.join(args.target, "corpus")
    os.makedirs(folder, exist_ok=True)
    for i, bytes_ in enumerate(pages):
        with open(os.path.join(folder, f"{i:04d}-page.html"), "wb") as f:
            f.write(bytes_)
    size = args.big_mb * 1000 * 1000
    with open(os.path.join(args.target, f"big-{args.big_mb}M.html"), "wb") as f:
        written = 0
        for i in range(size):
            chunk = pages[i % len(pages)][: size - written]
            f.write(chunk)
            written += len(chunk)
            if written == size:
                break


if __name__ == "__main__":
    main()
