#!/usr/bin/env python3
"""The metainfo as a software centre reads it: AppStream's own library (appstreamcli convert, to
the DEP-11 YAML that Debian's archive serves) must find the Russian share with its percentage,
the search words a player types in both languages, and the release notes in both.

Usage: software_centre_view.py APPSTREAMCLI METAINFO WORKDIR"""
import os
import subprocess
import sys

SEARCH_WORDS = {"C": ["slot machine", "coins"], "ru": ["игровой автомат", "монеты"]}


def top_level_blocks(text):
    """The YAML's top-level keys, each with the lines under it (DEP-11 nests by two spaces)."""
    blocks, key = {}, None
    for line in text.splitlines():
        if line and not line[0].isspace() and not line.startswith("-") and ":" in line:
            key = line.split(":", 1)[0]
            blocks[key] = []
        elif key is not None:
            blocks[key].append(line)
    return blocks


def lists_by_locale(lines):
    """{locale: [items]} of a block such as Keywords: "  ru:" then "  - word" lines."""
    found, locale = {}, None
    for line in lines:
        stripped = line.strip()
        if line.startswith("  ") and not line.startswith("   ") and stripped.endswith(":"):
            locale = stripped[:-1]
            found[locale] = []
        elif stripped.startswith("- ") and locale is not None:
            found[locale].append(stripped[2:])
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cli, metainfo, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    out = os.path.join(workdir, "software-centre.yml")
    subprocess.run([cli, "convert", "--format=yaml", metainfo, out], check=True,
                   env=dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE=""))
    with open(out, encoding="utf-8") as f:
        blocks = top_level_blocks(f.read())
    faults = []

    languages = [line.strip() for line in blocks.get("Languages", [])]
    if "- locale: ru" not in languages:
        faults.append("no Russian among the languages: %r" % languages)
    else:
        after = languages[languages.index("- locale: ru") + 1:]
        percentage = after[0] if after and after[0].startswith("percentage:") else None
        if percentage is None:
            faults.append("Russian without a percentage: a software centre reads it as 0 %")
        elif not 0 < int(percentage.split(":", 1)[1]) <= 100:
            faults.append("Russian at %s" % percentage)

    keywords = lists_by_locale(blocks.get("Keywords", []))
    for locale, words in SEARCH_WORDS.items():
        missing = [w for w in words if w not in keywords.get(locale, [])]
        if missing:
            faults.append("search words missing in %s: %s (has %r)" % (locale, missing, keywords.get(locale)))

    # The release notes by locale. AppStream 1.2 (Debian unstable) reads no xml:lang in a
    # release's description: it shows the untranslated text, both languages' paragraphs, under C.
    release_notes = {}
    locale = None
    for line in blocks.get("Releases", []):
        if line.startswith("    ") and not line.startswith("     ") and line.rstrip().endswith((": >-", ": |-")):
            locale = line.strip().split(":", 1)[0]
            release_notes[locale] = ""
        elif locale is not None and line.startswith("      "):
            release_notes[locale] += line.strip() + " "
        else:
            locale = None
    russian_in_c = any("\u0400" <= c <= "\u04ff" for c in release_notes.get("C", ""))
    if "C" not in release_notes or not ("ru" in release_notes or russian_in_c):
        faults.append("release notes in %s, not in English and Russian" % sorted(release_notes))

    for fault in faults:
        print("software_centre_view: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
