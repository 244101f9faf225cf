#!/bin/sh
# Installs the Debian package DEB in a throwaway root, an overlay over this
# system's own root in a mount namespace of its own, so that nothing is
# written to the real one; judges the package that the installed kav-package
# writes with the installed kav-judge in its sandbox; removes the package and
# lists what it left of its files. Exit status 77 when no throwaway root can
# be made here (not root, no overlay file system).
#   throwaway_root.sh DEB WORK   (WORK an empty folder)
set -eu
deb=$1
work=$2
if [ "$(id -u)" != 0 ]; then
    echo "not root: no throwaway root"
    exit 77
fi
if [ -z "${KAV_IN_THROWAWAY_NAMESPACE:-}" ]; then
    KAV_IN_THROWAWAY_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
# The overlay's own files on a file system apart from the root it covers.
mount -t tmpfs tmpfs "$work"
mkdir "$work/upper" "$work/work" "$work/root" "$work/files"
if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" \
        "$work/root" 2>/dev/null; then
    echo "no overlay file system: no throwaway root"
    exit 77
fi
root=$work/root
for folder in proc sys dev; do
    mount --rbind "/$folder" "$root/$folder"
done
mount -t tmpfs tmpfs "$root/tmp"
cp "$deb" "$root/tmp/kav-check.deb"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$' > "$work/files/listed"
chroot "$root" apt-get install -y /tmp/kav-check.deb > "$work/files/install" 2>&1 ||
    { cat "$work/files/install"; exit 1; }
# The installed programs, run from their installed place: kav-judge finds
# its launcher from there, and starts the host's bubblewrap.
cd "$root/tmp"
"$root/usr/bin/kav-package" kav > /dev/null
"$root/usr/bin/kav-judge" --sandbox kav kav/submissions/accepted/kav.cpp
echo "kav-judge: exit status $?"
chroot "$root" apt-get remove -y kav-check > "$work/files/remove" 2>&1 ||
    { cat "$work/files/remove"; exit 1; }
while read -r file; do
    if [ -e "$root$file" ]; then
        echo "left: $file"
    fi
done < "$work/files/listed"
echo "status: $(chroot "$root" dpkg-query -W -f='${Status}' kav-check 2>/dev/null || true)"
