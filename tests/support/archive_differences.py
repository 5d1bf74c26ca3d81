"""Where two archives of one name differ, member by member, down to the
members of members: .deb, .rpm, tar, zip and text files.  Shared by the
package tests and by scripts/compare-releases.

Usage: archive_differences.py DIR DIR
  Compares the files of two release folders, and prints each difference
  between files of the same name; status 1 when any differ or a file is in
  one folder only.
"""

import io
import subprocess
import sys
import tarfile
import tempfile
import xml.etree.ElementTree
import zipfile
from pathlib import Path


def run(*command):
    return subprocess.run(command, capture_output=True, timeout=300, check=True).stdout


def ar_members(data):
    """An ar archive's members: header fields (time, owner, group, mode), data."""
    members, at = {}, 8
    while at + 60 <= len(data):
        header = data[at:at + 60].decode("ascii")
        size = int(header[48:58])
        members[header[:16].strip().rstrip("/")] = (
            " ".join(header[16:48].split()), data[at + 60:at + 60 + size])
        at += 60 + size + size % 2
    return members


def tar_members(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        return {m.name: (f"type {m.type.decode()} mode {m.mode:o} owner {m.uid}:{m.gid} "
                         f"{m.uname}:{m.gname} time {m.mtime} link {m.linkname}",
                         tar.extractfile(m).read() if m.isfile() else b"") for m in tar}


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {i.filename: (f"time {i.date_time} attributes {i.external_attr:x} "
                             f"method {i.compress_type} extra {i.extra.hex()}", archive.read(i))
                for i in archive.infolist()}


def cpio_members(data):
    """A cpio archive's members in the "newc" form that rpm writes."""
    members, at = {}, 0
    while True:
        fields = [int(data[at + 6 + 8 * i:at + 14 + 8 * i], 16) for i in range(13)]
        mode, uid, gid, mtime, size, name_size = (fields[i] for i in (1, 2, 3, 5, 6, 11))
        name = data[at + 110:at + 109 + name_size].decode()
        at = (at + 110 + name_size + 3) & ~3
        if name == "TRAILER!!!":
            return members
        members[name] = (f"mode {mode:o} owner {uid}:{gid} time {mtime}", data[at:at + size])
        at = (at + size + 3) & ~3


def rpm_members(data):
    """An RPM's header tags, and the files of its payload."""
    with tempfile.NamedTemporaryFile(suffix=".rpm") as rpm:
        rpm.write(data)
        rpm.flush()
        header = xml.etree.ElementTree.fromstring(run("rpm", "-qp", "--xml", rpm.name))
        payload = run("rpm2cpio", rpm.name)
    tags = {f"tag {tag.get('name')}": (" ".join("".join(tag.itertext()).split()), b"")
            for tag in header}
    return {**tags, **{f"payload {name}": member for name, member in
                       cpio_members(payload).items()}}


ARCHIVES = {".deb": ar_members, ".tar.gz": tar_members, ".tgz": tar_members, ".tar.xz": tar_members,
            ".zip": zip_members, ".rpm": rpm_members}


def differences(name, first, second):
    """Where two archives of one name differ, member by member, down to the
    members of members: one line for each difference."""
    if first == second:
        return []
    members = next((m for suffix, m in ARCHIVES.items() if name.endswith(suffix)), None)
    if members is None:
        try:
            pairs = zip(first.decode().splitlines(), second.decode().splitlines())
            line, one, other = next((n, a, b) for n, (a, b) in enumerate(pairs, 1) if a != b)
            return [f"{name}: line {line}: {one!r} | {other!r}"]
        except (UnicodeDecodeError, StopIteration):
            return [f"{name}: the contents differ"]
    ones, others = members(first), members(second)
    found = []
    for member in sorted(ones.keys() | others.keys()):
        if member not in ones or member not in others:
            found.append(f"{name}: {member} is in one of them only")
            continue
        (one_header, one_data), (other_header, other_data) = ones[member], others[member]
        if one_header != other_header:
            found.append(f"{name}: {member}: {one_header} | {other_header}")
        found += [f"{name}: {line}" for line in differences(member, one_data, other_data)]
    if not found:
        order = "the same" if list(ones) == list(others) else "another"
        found.append(f"{name}: the same members in {order} order, but the archives differ")
    return found


def folder_differences(one, other):
    """Each difference between the files of two folders."""
    ones = {p.name: p for p in Path(one).iterdir() if p.is_file()}
    others = {p.name: p for p in Path(other).iterdir() if p.is_file()}
    found = [f"{name} is in one of the folders only" for name in sorted(ones.keys() ^ others.keys())]
    for name in sorted(ones.keys() & others.keys()):
        found += differences(name, ones[name].read_bytes(), others[name].read_bytes())
    return found


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lines = folder_differences(sys.argv[1], sys.argv[2])
    for line in lines:
        print(line)
    sys.exit(1 if lines else 0)
