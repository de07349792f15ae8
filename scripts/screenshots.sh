#!/usr/bin/env bash
# Builds the application and renders its screens offscreen to PNG files (default: ./screenshots/), among
# them the order page with a long cart in small windows (order_800x600.png, order_600x500.png), the
# settings in another colour preset (settings_crimson.png), and the first page of a printed receipt at 58
# and 80 mm through pdftoppm, and the shift pictures: the open-shift prompt at the first checkout, the X and
# Z reports on screen and printed (shift_x_printed.png, shift_z_printed.png), the settings' shift card.
# Fails when a picture comes out blank or without text.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots}"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target selvane_screenshots
export QT_QPA_PLATFORM=offscreen
./build/tools/screenshots/selvane_screenshots "$out"
