#!/bin/sh
# dpkg-shlibdeps, also given the stand-in for the libraries that a GLFW
# linked into the binary loads at run time (SWARM_GLFW_LOADS, where GLFW is
# linked so), so that the package depends on them too.
set -e
exec dpkg-shlibdeps "$@" ${SWARM_GLFW_LOADS:+"$SWARM_GLFW_LOADS"}
