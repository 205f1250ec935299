#!/usr/bin/env python3
# Writes debian/changelog from NEWS.md, so that the package's history is the one players
# read: one changelog entry for each NEWS entry, its lines as they stand there.
# Usage: scripts/news-to-changelog.py [--check]   (--check: say whether it is current)
import datetime
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAINTAINER = 'Quillenmarsh developers <maintainers@users.noreply.c-seed-acaa9f9b.example>'
HEADING = re.compile(r'^## (\S+) \((\d{4}-\d\d-\d\d)\)$')


def entries(news):
    """The entries of NEWS.md, newest first: (version, date, paragraphs of text)."""
    found = []
    for line in news.splitlines():
        heading = HEADING.match(line)
        if heading:
            found.append((heading.group(1), heading.group(2), []))
        elif found:
            found[-1][2].append(line)
    if not found:
        raise SystemExit('news-to-changelog: NEWS.md has no "## VERSION (YYYY-MM-DD)" entry')
    return found


def changelog(news):
    out = []
    for version, date, lines in entries(news):
        # Each list item becomes a changelog item, its wrapped lines joined and wrapped
        # again within Debian's 80 columns; the text before the list is its first item.
        items = []
        previous = ''
        for line in lines:
            if line.startswith('- '):
                items.append(line[2:].strip())
            elif line.strip() and items and previous.strip():
                items[-1] += ' ' + line.strip()
            elif line.strip():
                items.append(line.strip())
            previous = line
        out.append(f'quillenmarsh ({version}) unstable; urgency=medium\n\n')
        for item in items:
            out.append(wrap('  * ', item.replace('`', '')))
        when = datetime.datetime.strptime(date, '%Y-%m-%d').replace(
            hour=12, tzinfo=datetime.timezone.utc)
        out.append(f'\n -- {MAINTAINER}  {when.strftime("%a, %d %b %Y %H:%M:%S +0000")}\n\n')
    return ''.join(out).rstrip('\n') + '\n'


def wrap(first, text, width=78):
    lines = []
    line = first
    for word in text.split():
        if len(line) + len(word) + 1 > width and line.strip() not in ('', '*'):
            lines.append(line.rstrip())
            line = ' ' * len(first)
        line += word + ' '
    lines.append(line.rstrip())
    return '\n'.join(lines) + '\n'


def main():
    made = changelog((ROOT / 'NEWS.md').read_text(encoding='utf-8'))
    target = ROOT / 'debian' / 'changelog'
    if sys.argv[1:] == ['--check']:
        if not target.exists() or target.read_text(encoding='utf-8') != made:
            print('news-to-changelog: debian/changelog is not the one NEWS.md gives; '
                  'run scripts/news-to-changelog.py', file=sys.stderr)
            return 1
        return 0
    if sys.argv[1:]:
        print('usage: scripts/news-to-changelog.py [--check]', file=sys.stderr)
        return 2
    target.write_text(made, encoding='utf-8')
    return 0


if __name__ == '__main__':
    sys.exit(main())
