#!/usr/bin/env python3
# The release's own files checked against each other, as a packager would: one version
# (the CMake project's) in NEWS.md, debian/changelog, both programs' --version, the
# manual pages, the metainfo and the page; the changelog made from NEWS.md; the desktop
# entry and the metainfo valid by freedesktop's own validators; the page's service worker
# keeping every file of the site under the version, its manifest naming what is there.
# Usage: scripts/check-release.py --source DIR --version V --build DIR [--web DIR]
import argparse
import json
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source', required=True, type=pathlib.Path)
    parser.add_argument('--version', required=True)
    parser.add_argument('--build', required=True, type=pathlib.Path)
    parser.add_argument('--web', type=pathlib.Path)
    args = parser.parse_args()
    version = args.version
    source = args.source

    news = (source / 'NEWS.md').read_text(encoding='utf-8')
    first = re.search(r'^## (\S+) \(', news, re.M)
    check(first and first.group(1) == version,
          f'NEWS.md begins with {first and first.group(1)}, not the project version {version}')
    changelog = (source / 'debian' / 'changelog').read_text(encoding='utf-8')
    check(changelog.startswith(f'quillenmarsh ({version}) '),
          f'debian/changelog begins with "{changelog.splitlines()[0]}", not version {version}')
    fresh = run(sys.executable, str(source / 'scripts' / 'news-to-changelog.py'), '--check')
    check(fresh.returncode == 0, fresh.stderr.strip())

    for program in ('quillenmarsh', 'quillenmarsh-headless'):
        path = args.build / program
        if not path.exists():
            continue  # a build without the window
        said = run(str(path), '--version')
        check(said.returncode == 0 and said.stdout == f'{program} {version}\n' and not said.stderr,
              f'{program} --version says {said.stdout!r} {said.stderr!r}, status {said.returncode}')
    for page in ('quillenmarsh.6', 'quillenmarsh-headless.6'):
        path = args.build / page
        check(path.exists(), f'no manual page {page} in the build')
        if path.exists():
            heading = next((line for line in path.read_text(encoding='utf-8').splitlines()
                            if line.startswith('.TH ')), '')
            check(f'"Quillenmarsh {version}"' in heading, f'{page}: {heading!r}')

    metainfo = args.build / 'org.example.quillenmarsh.metainfo.xml'
    if metainfo.exists():
        releases = ElementTree.parse(metainfo).getroot().findall('releases/release')
        check(releases and releases[0].get('version') == version,
              f'the metainfo\'s newest release is {releases and releases[0].get("version")}')
        valid = run('appstreamcli', 'validate', '--no-net', '--pedantic', str(metainfo))
        check(valid.returncode == 0 and 'W:' not in valid.stdout and 'E:' not in valid.stdout,
              'appstreamcli validate: ' + valid.stdout + valid.stderr)
    else:
        check(False, 'no metainfo in the build')
    desktop = source / 'dist' / 'quillenmarsh.desktop'
    valid = run('desktop-file-validate', str(desktop))
    check(valid.returncode == 0 and not valid.stdout.strip(),
          'desktop-file-validate: ' + valid.stdout + valid.stderr)

    if args.web:
        page = (args.web / 'index.html').read_text(encoding='utf-8')
        check(f'<span id="version">{version}</span>' in page, 'the page does not show the version')
        worker = (args.web / 'sw.js').read_text(encoding='utf-8')
        check(f"const kVersion = '{version}';" in worker,
              'the service worker does not keep its files under the version')
        site = (args.web / 'site-files.txt').read_text(encoding='utf-8').split()
        for file in site:
            check((args.web / file).is_file(), f'the site\'s {file} is not in the build')
        cached = re.search(r"const kFiles = \[(.*)\];", worker).group(1)
        for file in set(site) - {'sw.js', 'LICENSE'}:
            check(f"'{file}'" in cached, f'the service worker does not keep {file}')
        # Whatever the page loads of its own is kept for playing offline.
        for link in re.findall(r'(?:src|href)="([^"#:]+)"', page):
            check(link in site, f'the page loads {link}, which the site does not hold')
        manifest = json.loads((args.web / 'quillenmarsh.webmanifest').read_text(encoding='utf-8'))
        check(manifest.get('orientation') == 'landscape' and
              manifest.get('display') in ('fullscreen', 'standalone'),
              f'the manifest\'s orientation and display: {manifest}')
        sizes = {icon['sizes'] for icon in manifest.get('icons', [])}
        check({'192x192', '512x512'} <= sizes, f'the manifest\'s icons: {sizes}')
        for icon in manifest.get('icons', []) + manifest.get('screenshots', []):
            check(icon['src'] in site, f'the manifest\'s {icon["src"]} is not in the site')

    for failure in failures:
        print(f'check-release: {failure}', file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
