#!/bin/sh
# Installs the Debian package DEB in a throwaway root, an overlay over this
# system's own root in a mount namespace of its own, so that nothing is
# written to the real one; there, as a user would, judges the package that
# the installed kav-package writes with the installed kav-judge in its
# sandbox; removes the package and lists every file or folder of the places
# where packages install that the root has then and had not before the
# install ("left: PATH"), or the reverse ("gone: PATH"). Exit status 77 when
# no throwaway root can be made here (not root, no overlay file system).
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
mkdir "$work/upper" "$work/work" "$work/root"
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
cp "$deb" "$root/tmp/$(basename "$deb")"
# Every path where a package's files and dpkg's records of it go. Not the
# whole root: the lower one is this live system, where other programs write
# meanwhile (the users' caches, the builds), and man-db's index, which its
# trigger rebuilds on any install of a manual page, is its own.
cat > "$root/tmp/paths.sh" <<'EOF'
find /usr /etc /opt /var/lib/dpkg -xdev 2>/dev/null | sort
EOF
cat > "$root/tmp/use.sh" <<'EOF'
set -eu
cd /tmp
sh paths.sh > before
apt-get install -y ./kav-check_*.deb > install.log 2>&1 || { cat install.log; exit 1; }
kav-package kav > /dev/null
status=0
kav-judge kav kav/submissions/accepted/kav.cpp || status=$?
echo "kav-judge: exit status $status"
apt-get remove -y kav-check > remove.log 2>&1 || { cat remove.log; exit 1; }
sh paths.sh > after
diff before after | sed -n 's/^> /left: /p; s/^< /gone: /p'
echo "status: $(dpkg-query -W -f='${Status}' kav-check 2>/dev/null || true)"
EOF
chroot "$root" sh /tmp/use.sh
