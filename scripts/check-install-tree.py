#!/usr/bin/env python3
# An installed tree checked as a player's system would hold it: exactly the files of the
# layout asked for (the programs in PREFIX/BINDIR, the title picture in
# PREFIX/DATADIR/quillenmarsh, the desktop entry, icons, metainfo and manual pages under
# PREFIX/share whatever DATADIR is), the desktop entry and metainfo valid, and both
# programs run from the tree with the tree's data folder: the runner plays a game to its
# end on the title picture it finds there, the same picture a build tree's runner shows.
# Usage: check-install-tree.py ROOT --prefix P --bindir B --datadir D --version V
#            --reference-runner RUNNER [--debian]
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

# A best score set on the fastest difficulty, the name "Al", and "n" to play again.
LEVEL5_KEYS = '0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n'
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def expected_files(prefix, bindir, datadir, debian):
    share = f'{prefix}/share'
    man = '.6.gz' if debian else '.6'
    files = {
        f'{prefix}/{bindir}/quillenmarsh',
        f'{prefix}/{bindir}/quillenmarsh-headless',
        f'{prefix}/{datadir}/quillenmarsh/Bricks.efx',
        f'{share}/applications/quillenmarsh.desktop',
        f'{share}/metainfo/org.example.quillenmarsh.metainfo.xml',
        f'{share}/icons/hicolor/scalable/apps/quillenmarsh.svg',
        f'{share}/man/man6/quillenmarsh{man}',
        f'{share}/man/man6/quillenmarsh-headless{man}',
    }
    files |= {f'{share}/icons/hicolor/{n}x{n}/apps/quillenmarsh.png' for n in ICON_SIZES}
    if debian:
        files |= {f'{share}/doc/quillenmarsh/changelog.gz', f'{share}/doc/quillenmarsh/copyright',
                  f'{share}/lintian/overrides/quillenmarsh'}
    return files


def run(*command, cwd=None):
    return subprocess.run(command, capture_output=True, text=True, check=False, cwd=cwd)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root', type=pathlib.Path)
    for name in ('prefix', 'bindir', 'datadir', 'version', 'reference_runner'):
        parser.add_argument('--' + name.replace('_', '-'), required=True)
    parser.add_argument('--debian', action='store_true')
    args = parser.parse_args()
    root = args.root.resolve()
    failures = []

    # Everything under the prefix (ROOT itself may be / for an install without DESTDIR).
    top = root / args.prefix.lstrip('/')
    found = {'/' + str(p.relative_to(root)) for p in top.rglob('*')
             if p.is_file() or p.is_symlink()}
    wanted = expected_files(args.prefix, args.bindir, args.datadir, args.debian)
    for path in sorted(wanted - found):
        failures.append(f'missing {path}')
    for path in sorted(found - wanted):
        failures.append(f'not expected {path}')

    def inside(path):
        return root / path.lstrip('/')

    desktop = inside(f'{args.prefix}/share/applications/quillenmarsh.desktop')
    metainfo = inside(f'{args.prefix}/share/metainfo/org.example.quillenmarsh.metainfo.xml')
    if desktop.exists():
        said = run('desktop-file-validate', str(desktop))
        if said.returncode or said.stdout.strip():
            failures.append('desktop-file-validate: ' + said.stdout + said.stderr)
    if metainfo.exists():
        said = run('appstreamcli', 'validate', '--no-net', '--pedantic', str(metainfo))
        if said.returncode or 'W:' in said.stdout or 'E:' in said.stdout or 'I:' in said.stdout:
            failures.append('appstreamcli validate: ' + said.stdout + said.stderr)

    bindir = inside(f'{args.prefix}/{args.bindir}')
    data = inside(f'{args.prefix}/{args.datadir}/quillenmarsh')
    # Under a DESTDIR, the data folder the programs were built for must not be on this
    # machine: they would find their picture there instead of in the tree.
    built_for = pathlib.Path(f'{args.prefix}/{args.datadir}/quillenmarsh')
    if root != pathlib.Path('/') and built_for.exists():
        failures.append(f'{built_for} is on this machine, so the tree\'s own data folder is '
                        'not what the programs are seen to find; check on a machine without it')
    for program in ('quillenmarsh', 'quillenmarsh-headless'):
        said = run(str(bindir / program), '--version')
        if said.returncode or said.stdout != f'{program} {args.version}\n':
            failures.append(f'{program} --version: {said.stdout!r} {said.stderr!r}')
    helped = run(str(bindir / 'quillenmarsh'), '--help')
    if f'  {data}\n' not in helped.stdout and f' {data}\n' not in helped.stdout:
        failures.append(f'quillenmarsh --help does not look for the title picture in {data}:\n'
                        + helped.stdout)

    with tempfile.TemporaryDirectory() as work:
        shots = {}
        for name, runner in (('installed', bindir / 'quillenmarsh-headless'),
                             ('reference', pathlib.Path(args.reference_runner).resolve())):
            folder = pathlib.Path(work) / name
            folder.mkdir()
            shot = folder / 'title.png'
            # Started from an empty folder of its own: the picture is not beside it.
            game = run(str(runner), '--dir', str(folder), '--keys', LEVEL5_KEYS,
                       '--shot', f'1.0:{shot}', cwd=str(folder))
            if game.returncode != 0 or not game.stdout.startswith('ended at '):
                failures.append(f'{name} runner: status {game.returncode}, {game.stdout!r} '
                                f'{game.stderr!r}')
            shots[name] = shot.read_bytes() if shot.exists() else None
        if shots['installed'] is None or shots['installed'] != shots['reference']:
            failures.append('the installed runner\'s title screen is not the build tree\'s')

    for failure in failures:
        print(f'check-install-tree: {root}: {failure}', file=sys.stderr)
    if not failures:
        print(f'check-install-tree: {root}: {len(wanted)} files as laid out, both programs run')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
