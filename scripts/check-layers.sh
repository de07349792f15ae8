#!/usr/bin/env bash
# Fails when a file under src/ includes a file of a layer above its own. The layers, lowest first:
#
#   utils              formatters, dates, JSON, configuration        (nothing above it)
#   models             plain records                                  (utils)
#   services/database  the stores: all SQL of the till                (utils, models)
#   services/printing  the printing interfaces and the page model     (utils, models)
#   services/sync      the store server's client, pulls and uploads   (the above)
#   services           the facade, sales, cart, receipt, auth, ...    (the above)   -- these six are the core
#   ui                 navigator, dialogs, notice, theme, shell       (the core without the stores and facade)
#   printing           PDF, print dialog job, thermal printer links   (the core without the stores and facade)
#   widgets            widgets shared by several screens              (the core, ui, printing)
#   screens/X          one screen                                     (all of the above but the stores, and
#                                                                      its own folder only)
#   app                entry point, root, router                      (everything)
#
# Beside them, engine (the UI engine that the hosts load and that loads `app`) includes nothing of ours,
# and only app includes it. "The facade" is services/database_service.h; "the stores" services/database/.
#
# Usage: scripts/check-layers.sh   (from anywhere; prints every offending include, exit status 1 if any)
set -euo pipefail
cd "$(dirname "$0")/.."

# Includes that break a rule today and are being mended elsewhere: reported, not failed. Remove a line
# once its include is gone (the check says so when that has happened).
known=(
  "src/screens/history/order_card.cpp services/database/sales_records.h"
  "src/screens/history/order_history_content.h services/database/sales_records.h"
  "src/screens/history/order_history_model.h services/database/sales_records.h"
)

# One pass of awk over every quoted include: the list of files under src/ comes first (to tell our own
# headers from library ones), then the includes as "file:line:text".
{
  find src -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's/^/F /'
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp' |
    sort | sed 's/^/I /'
} | awk -v known="$(printf '%s\n' "${known[@]}")" -v script="$0" '
# The layer of a path under src/ ("src/screens/login/x.h" gives "screens/login", "src/services/sync/x.h"
# gives "services/sync", the facade "facade").
function layer(path,   parts, n) {
  n = split(path, parts, "/")
  if (path == "src/services/database_service.h" || path == "src/services/database_service.cpp") return "facade"
  if (parts[2] == "screens" && n > 3) return "screens/" parts[3]
  if (parts[2] == "services" && n > 3) return "services/" parts[3]
  return parts[2]
}
# "a/b/../c" gives "a/c".
function normal(path,   parts, n, i, out, k) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0) { k--; continue }
    out[++k] = parts[i]
  }
  path = out[1]
  for (i = 2; i <= k; i++) path = path "/" out[i]
  return path
}
function core(l) { return l == "utils" || l == "models" || l ~ /^services/ || l == "facade" }
# Whether a file of layer `from` may include a file of layer `to`.
function allowed(from, to) {
  if (from == to) return 1
  if (from == "engine") return 0
  if (to == "engine") return from == "app"
  if (from == "utils") return 0
  if (from == "models") return to == "utils"
  if (from == "services/database" || from == "services/printing") return to == "utils" || to == "models"
  if (from == "services/sync")
    return to == "utils" || to == "models" || to == "services/database" || to == "services/printing"
  if (from == "services" || from == "facade") return core(to)
  if (from == "ui" || from == "printing")
    return core(to) && to != "services/database" && to != "facade"
  if (from == "widgets") return core(to) || to == "ui" || to == "printing"
  if (from ~ /^screens\//) return to != "app" && to !~ /^screens\// && to != "services/database"
  return 1 # app, or a folder this check does not know yet
}
BEGIN {
  n = split(known, lines, "\n")
  for (i = 1; i <= n; i++) if (lines[i] != "") exception[lines[i]] = 0
}
$1 == "F" { files[$2] = 1; next }
$1 == "I" {
  entry = substr($0, 3)
  split(entry, f, ":")
  file = f[1]; line = f[2]
  included = entry
  sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
  dir = file; sub(/\/[^\/]*$/, "", dir)
  # An include is looked up beside the including file first, then from src/.
  target = normal(dir "/" included)
  if (!(target in files)) target = normal("src/" included)
  if (!(target in files)) next # not one of ours (a generated file or a library header)
  from = layer(file); to = layer(target); shown = substr(target, 5)
  if (allowed(from, to)) next
  if ((file " " shown) in exception) {
    exception[file " " shown] = 1
    printf "known: %s:%s: %s includes %s (%s)\n", file, line, from, to, shown
    next
  }
  printf "%s:%s: %s must not include %s (%s)\n", file, line, from, to, shown
  failed = 1
}
END {
  for (k in exception)
    if (!exception[k])
      printf "note: the known exception \"%s\" no longer occurs; remove it from %s\n", k, script
  if (failed) {
    print "Layer check failed: a file includes a layer above its own (see the layers in " script ")." \
      > "/dev/stderr"
    exit 1
  }
  print "Layer check passed."
}'
