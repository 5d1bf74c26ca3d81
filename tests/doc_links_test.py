"""The links of the tree's Markdown pages: each names a file of the tree and,
behind a #, a heading of that page, as GitHub makes a heading's anchor.

Usage: doc_links_test.py SOURCE_DIR [unittest arguments]
"""

import os
import re
import sys
import unittest
from pathlib import Path

SOURCE = Path()
FENCED = re.compile(r"^```.*?^```", re.MULTILINE | re.DOTALL)
LINK = re.compile(r"\]\(([^)\s]+)\)")


def pages():
    """Every Markdown page of the tree, none of git's or of a build's.  The
    walk never enters a build's folders, where other tests make and remove
    files while this one runs."""
    found = []
    for folder, folders, files in os.walk(SOURCE):
        folders[:] = [name for name in folders
                      if not name.startswith((".", "build"))]
        found += [Path(folder, name) for name in files if name.endswith(".md")]
    return sorted(found)


def prose(page):
    """A page without its code blocks, where neither links nor headings are."""
    return FENCED.sub("", page.read_text())


def anchors(page):
    """The anchors of a page's headings: in lower case, with no punctuation but
    hyphens and underscores, spaces made hyphens, and a number behind the
    second and later of the same."""
    made = set()
    for heading in re.findall(r"^#+ +(.*?) *#* *$", prose(page), re.MULTILINE):
        anchor = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        repeat = 0
        while anchor + (f"-{repeat}" if repeat else "") in made:
            repeat += 1
        made.add(anchor + (f"-{repeat}" if repeat else ""))
    return made


def broken_links(page):
    """Each link of the page that leads to no file of the tree or no heading."""
    broken = []
    for target in LINK.findall(prose(page)):
        if re.match(r"[a-z]+:", target):
            continue  # a web address, which the tree cannot tell
        path, _, anchor = target.partition("#")
        linked = (page.parent / path).resolve() if path else page
        if not linked.is_file():
            broken.append(f"{target}: no such file")
        elif anchor and anchor not in anchors(linked):
            broken.append(f"{target}: no such heading in {linked.relative_to(SOURCE)}")
    return broken


class Links(unittest.TestCase):
    maxDiff = None

    def test_every_link_leads_to_a_file_and_a_heading_of_the_tree(self):
        found = pages()
        self.assertIn(SOURCE / "README.md", found)
        broken = [f"{page.relative_to(SOURCE)}: {link}"
                  for page in found for link in broken_links(page)]
        self.assertEqual(broken, [])


if __name__ == "__main__":
    SOURCE = Path(sys.argv.pop(1)).resolve()
    unittest.main()
