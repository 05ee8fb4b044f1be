#!/usr/bin/env bash
# Installs what the build needs beyond g++, cmake and GoogleTest, from
# Debian's packages, when it is missing.  Safe to run again.  With the
# argument "test" it adds what only the tests use.
set -euo pipefail

need=()
command -v bison >/dev/null 2>&1 || need+=(bison)
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v telnet >/dev/null 2>&1 || need+=(telnet)
# Zone files for the tests of zonetime and localtime.
[ -e /usr/share/zoneinfo/Europe/Berlin ] || need+=(tzdata)
# MCCP2 compression and the JSON of GMCP.
[ -e /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -e /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
# TLS ports, and the openssl command that makes a test certificate.
[ -e /usr/include/openssl/ssl.h ] || need+=(libssl-dev)
command -v openssl >/dev/null 2>&1 || need+=(openssl)
# A real mud client for the end-to-end test of the client options.
[ -e /usr/games/tt++ ] || need+=(tintin++)
# "test": also a headless browser for the end-to-end test of the web
# client page (that test is skipped without it).
if [ "${1:-}" = test ]; then
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
