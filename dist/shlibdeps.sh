#!/bin/sh
# dpkg-shlibdeps, with the dependency on libglfw3 widened to
# "libglfw3 (...) | libglfw3-wayland (...)": Debian builds GLFW for X11 and
# for Wayland as two packages of the same library, and either serves.
set -e
out=$(dpkg-shlibdeps "$@")
printf '%s\n' "$out" | sed -E 's/libglfw3( \([^)]*\))?/& | libglfw3-wayland\1/'
