#!/bin/sh
# A throw-away copy of this machine to install the package in, run inside a private
# mount namespace (unshare --mount): an overlay over / whose changes go to memory, with
# /proc, /sys and /dev from the machine, an empty /tmp apart from the X sockets, the
# checkout hidden, and the folder HOME as /home/trader. It prints "ready" once the copy
# stands, then holds it until its standard input ends; nothing outlives the namespace.
#
# Usage: unshare --mount fresh_root.sh LAYERS HOME CHECKOUT  (LAYERS: an empty folder)
set -eu
layers=$1 home=$2 checkout=$3

mount -t tmpfs lumora-fresh-root "$layers"
mkdir "$layers/upper" "$layers/work" "$layers/root"
root=$layers/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$root"
for fs in proc sys dev; do
	mount --rbind "/$fs" "$root/$fs"
done
mount -t tmpfs tmp "$root/tmp"
if [ -d /tmp/.X11-unix ]; then
	mkdir "$root/tmp/.X11-unix"
	mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
fi
if [ -d "$root$checkout" ]; then
	mount -t tmpfs hidden-checkout "$root$checkout"
fi
mkdir -p "$root/home/trader"
mount --bind "$home" "$root/home/trader"

exec chroot "$root" /bin/sh -c 'cd /home/trader && echo ready && exec cat >/dev/null'
