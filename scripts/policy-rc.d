#!/bin/sh
# Put in place as /usr/sbin/policy-rc.d by install-deps for the time of its package installation
# only: maintainer scripts ask it (through invoke-rc.d and deb-systemd-invoke) before they start a
# service, and this refuses the servers of the packages installed for their programs. Every other
# service is left to do as it would without this file.
case "$1" in
    v2ray | v2ray.service | shadowsocks-libev | shadowsocks-libev.service) exit 101 ;;
esac
exit 0
