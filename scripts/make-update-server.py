#!/usr/bin/env python3
"""Builds the folder of an update server for the planner's update assistant.

Any web server that serves the folder is an update server: the assistant
fetches config.dat, then the update list (german.rif, or english.rif and
french.rif for the translated interfaces), then the packages the user picks.

Example: a club offers two catalogues of its own and a folder of objects:

  scripts/make-update-server.py site \\
      --update module Club-Module.arf 1.2 club/Club-Module.arf "Vereinsmodule" \\
      --update objects Vereinsobjekte 3 club/Objekte/ "Häuser des Vereins" \\
      --link "Vereinsseite=https://example.org/" --message "Neu: Häuser"

A file is offered as it is and installed under the target name; a folder is
packed into a ZIP archive that is unpacked into the kind's folder (module,
picture, objects, settings, plan; program for the installation folder).
The version decides what is offered: an update is offered while version.dat
of the installation lists a smaller number for its target name.
"""

import argparse
import os
import shutil
import sys
import zipfile

KINDS = ("program", "module", "picture", "objects", "settings", "plan")
DEFAULT_LISTS = ("german.rif", "english.rif", "french.rif")


def fail(message):
    sys.exit("make-update-server: " + message)


def safe_name(name):
    parts = name.replace("\\", "/").split("/")
    if not name or name.startswith(("/", "\\")) or (len(name) > 1 and name[1] == ":") or ".." in parts:
        fail("the target name must stay inside its folder: " + name)
    return name


def write_text(path, lines):
    """The assistant reads Windows-1252 text with CR LF line ends."""
    try:
        data = "".join(line + "\r\n" for line in lines).encode("cp1252")
    except UnicodeEncodeError as error:
        fail("%s: text that Windows-1252 cannot hold: %s" % (os.path.basename(path), error))
    with open(path, "wb") as out:
        out.write(data)


def pack_folder(folder, archive):
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as package:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                if os.path.islink(path):
                    print("skipped, a link: " + path, file=sys.stderr)
                    continue
                package.write(path, os.path.relpath(path, folder).replace(os.sep, "/"))


def add_update(out, kind, target, version, source, description):
    if kind not in KINDS:
        print("note: kind %r installs into the installation folder" % kind, file=sys.stderr)
    safe_name(target)
    try:
        float(version)
    except ValueError:
        fail("the version must be a number: " + version)
    if os.path.isdir(source):
        stem = "".join(c if c.isalnum() or c in "-_." else "_" for c in target)
        download = "%s-%s.zip" % (stem, version)
        pack_folder(source, os.path.join(out, download))
    elif os.path.isfile(source):
        download = os.path.basename(source)
        shutil.copyfile(source, os.path.join(out, download))
    else:
        fail("no such file or folder: " + source)
    return [kind, description, target, version, download]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", help="the folder to build (created when missing)")
    parser.add_argument("--update", nargs=5, action="append", default=[],
                        metavar=("KIND", "TARGET", "VERSION", "SOURCE", "DESCRIPTION"),
                        help="one offered update; SOURCE is a file or a folder")
    parser.add_argument("--url", help="UpdateURL of config.dat: where the list and packages are")
    parser.add_argument("--link", action="append", default=[], help="NAME=URL of a recommended link")
    parser.add_argument("--message", action="append", default=[], help="a line of news")
    parser.add_argument("--list", action="append", dest="lists", help="name of the update list (repeatable)")
    args = parser.parse_args()

    os.makedirs(args.folder, exist_ok=True)
    records = [add_update(args.folder, *update) for update in args.update]
    for link in args.link:
        if "=" not in link:
            fail("a link is NAME=URL: " + link)
    lines = []
    if args.link:
        lines += ["[Links]"] + args.link + [""]
    lines.append("[Updates]")
    for record in records:
        lines += record + [""]
    if args.message:
        lines += ["[Message]"] + args.message
    for name in args.lists or DEFAULT_LISTS:
        write_text(os.path.join(args.folder, name), lines)
    write_text(os.path.join(args.folder, "config.dat"),
               ["UpdateURL=" + args.url] if args.url else ["; the packages lie beside this file"])
    print("%d update(s) in %s" % (len(records), args.folder))


if __name__ == "__main__":
    main()
