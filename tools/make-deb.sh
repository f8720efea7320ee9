#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package zarn_VERSION-1_ARCH.deb into OUT_DIR from a tree
# that `make install DESTDIR=STAGE/debian/zarn PREFIX=/usr` staged, with Debian's own
# tools: dpkg-shlibdeps computes the library dependencies, dpkg-gencontrol
# writes the control file (installed size included), dpkg-deb builds.
#   make-deb.sh STAGE VERSION OUT_DIR
# DEB_MAINTAINER names the maintainer ("Name <address>"); the Makefile's
# MAINTAINER sets it.
set -eu
stage=$(readlink -f "$1")
version=$2
out=$(readlink -f "$3")
debian=$stage/debian
root=$debian/zarn
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$root/usr/games" ] || { echo "make-deb: nothing staged in $root" >&2; exit 1; }

maintainer=${DEB_MAINTAINER:-}
[ -n "$maintainer" ] || { echo "make-deb: set DEB_MAINTAINER=\"Name <address>\"" >&2; exit 1; }
# The package's dates are those of the last commit, so that the same tree
# makes the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
arch=$(dpkg --print-architecture)
package_version=$version-1

# Programs lose their symbols and build notes, as dh_strip does.
for program in "$root"/usr/games/*; do
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
done

# Manual pages compressed; a page that only includes another (.so) becomes a
# link to it, as dh_installman makes it.
for page in "$root"/usr/share/man/man6/*.6; do
  target=$(sed -n 's|^\.so man6/\(.*\)$|\1|p' "$page")
  if [ "$(wc -l <"$page")" -eq 1 ] && [ -n "$target" ]; then
    rm "$page"
    ln -s "$target.gz" "$page.gz"
  else
    gzip -9n "$page"
  fi
done

# The copyright file in Debian's machine-readable form; the licence's text
# (COPYING in the tree) is Debian's own common licence GPL-3, referred to
# rather than copied. The README goes beside it, compressed as dh_compress
# does.
doc=$root/usr/share/doc/zarn
mkdir -p "$doc" "$debian"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Zarn
Upstream-Contact: $maintainer

Files: *
Copyright: 2026 the Zarn developers
License: GPL-3+

License: GPL-3+
 This program is free software: you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation, either version 3 of the License, or
 (at your option) any later version.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 You should have received a copy of the GNU General Public License
 along with this program.  If not, see <https://www.gnu.org/licenses/>.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in "/usr/share/common-licenses/GPL-3".
COPYRIGHT
gzip -9nc "$here/../README.md" >"$doc/README.md.gz"
cat >"$debian/changelog" <<CHANGELOG
zarn ($package_version) unstable; urgency=medium

  * Zarn $version, packaged from the source tree by make deb.

 -- $maintainer  $date
CHANGELOG
gzip -9nc "$debian/changelog" >"$doc/changelog.Debian.gz"

cat >"$debian/control" <<CONTROL
Source: zarn
Section: games
Priority: optional
Maintainer: $maintainer
Build-Depends: cmake, g++, libgtest-dev
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: zarn
Architecture: any
Depends: \${shlibs:Depends}
Suggests: xboard
Description: chess engine for xboard and UCI front ends
 Zarn plays and analyses standard chess for a graphical front end such as
 xboard, speaking either the xboard protocol or UCI. It searches on up to
 eight threads, plays from its opening book and builds books from PGN
 games.
 .
 Three programs come with it: zarn-annotate analyses a file of games and
 writes them back as PGN with the engine's scores, its lines and marks of
 the weaker moves; zarn-tbgen generates the endgame tables (distance to
 mate) that the engine and the annotator probe; zarn-book shows the moves
 of an opening book, Zarn's own or Polyglot's, and converts between them.
 .
 The engine is installed as /usr/games/zarn (edition 3.1), its earlier
 edition 3.0 as /usr/games/zarn-3.0, with a default opening book, and is
 listed in xboard's engine menu.
CONTROL

# Modes and ownership as Debian installs them.
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$root"/usr/games/*

cd "$stage"
rm -f debian/substvars debian/files
mkdir -p "$root/DEBIAN"  # also how dpkg-shlibdeps finds the package's root
dpkg-shlibdeps -Tdebian/substvars debian/zarn/usr/games/*
dpkg-gencontrol -pzarn -P"$root" -Tdebian/substvars -fdebian/files
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
deb=$out/zarn_${package_version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "Built $deb"
