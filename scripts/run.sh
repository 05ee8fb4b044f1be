#!/usr/bin/env bash
# Builds the driver (nothing else: no tests, so no GoogleTest) and starts
# it on the bundled default world: telnet on port 4000, TLS on 4443, and
# WebSocket with the web page on 4080.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/run -DLPC_TESTS=OFF >/dev/null
cmake --build build/run -j"$(nproc)" --target driver
# The tls port of the bundled world needs a certificate: a self-signed one
# is made on the first start when the configured files are not there.
cfg_value() { sed -n "s/^$1 *: *//p" mudlib/config.default | head -n 1; }
cert=$(cfg_value "tls certificate file")
key=$(cfg_value "tls key file")
if [ -n "$cert" ] && [ -n "$key" ] && { [ ! -e "$cert" ] || [ ! -e "$key" ]; }; then
  mkdir -p "$(dirname "$cert")" "$(dirname "$key")"
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=localhost" \
     -keyout "$key" -out "$cert" 2>/dev/null)
  echo "made a self-signed test certificate: $cert"
fi
exec build/run/driver mudlib/config.default "$@"
